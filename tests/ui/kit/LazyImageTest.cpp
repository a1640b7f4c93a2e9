// An image button of a window not yet shown holds its image's size only;
// the pixels it decodes when first drawn are those of the image decoded at
// once, at every scale.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/ui/ProgramResources.h"
#include "ui/kit/GdipButton.h"
#include "ui/kit/Images.h"
#include "ui/kit/Scale.h"
#include "ui/main/resource.h"
#include "ui/shortcuts/resource.h"

namespace {

std::vector<DWORD> Pixels(Gdiplus::Bitmap& image) {
    const UINT width = image.GetWidth(), height = image.GetHeight();
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    Gdiplus::Rect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data{};
    data.Width = width;
    data.Height = height;
    data.Stride = static_cast<INT>(width * 4);
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels.data();
    if (image.LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppARGB,
                       &data) == Gdiplus::Ok)
        image.UnlockBits(&data);
    return pixels;
}

class LazyImage : public uitest::ProgramResources {
protected:
    kit::GdiplusSession gdiplus_;
};

TEST_F(LazyImage, AButtonDecodesItsImageWhenFirstDrawn_ToTheSizeAndPixelsOfAnImageDecodedAtOnce) {
    ASSERT_TRUE(gdiplus_.ok());
    HWND host = CreateHostWindow();
    ASSERT_NE(host, nullptr);
    HWND raw = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 5, 5, host, nullptr,
                               nullptr, nullptr);
    const struct {
        kit::ImageSet set;
        int dpi;
    } cases[] = {{KIT_IMAGE_SET(IDP_ADD_BUTTON), 96},    {KIT_IMAGE_SET(IDP_ADD_BUTTON), 120},
                 {KIT_IMAGE_SET(IDP_CLOSE_BUTTON), 144}, {KIT_IMAGE_SET(IDP_CLOSE_BUTTON), 168},
                 {KIT_IMAGE_SET(IDP_SETTINGS_BUTTON), 192}, {KIT_IMAGE_SET(IDP_MAIN_SKIN), 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "image " << c.set.at100 << " at " << c.dpi << " dpi");
        auto atOnce = kit::LoadScaledPng(c.set, c.dpi);
        ASSERT_NE(atOnce, nullptr);
        CGdipButton button;
        ASSERT_TRUE(button.Attach(raw));
        ASSERT_TRUE(button.LoadScaledImage(c.set, c.dpi));
        EXPECT_FALSE(button.decoded()) << "nothing drawn, nothing decoded";
        button.SizeToImage();
        RECT placed{};
        GetWindowRect(raw, &placed);
        EXPECT_EQ(placed.right - placed.left, static_cast<LONG>(atOnce->GetWidth()));
        EXPECT_EQ(placed.bottom - placed.top, static_cast<LONG>(atOnce->GetHeight()));
        EXPECT_FALSE(button.decoded());

        ShowWindow(host, SW_SHOW);
        UpdateWindow(host);
        EXPECT_TRUE(button.decoded()) << "drawn once shown";
        auto* decoded = const_cast<Gdiplus::Bitmap*>(button.image());
        ASSERT_NE(decoded, nullptr);
        ASSERT_EQ(decoded->GetWidth(), atOnce->GetWidth());
        ASSERT_EQ(decoded->GetHeight(), atOnce->GetHeight());
        EXPECT_TRUE(Pixels(*decoded) == Pixels(*atOnce)) << "the same pixels";
        ShowWindow(host, SW_HIDE);
        button.Detach();
    }
    CGdipButton missing;
    ASSERT_TRUE(missing.Attach(raw));
    EXPECT_FALSE(missing.LoadScaledImage(kit::ImageSet{1, 2, 3}, 96)) << "no such image";
    EXPECT_EQ(missing.image(), nullptr);
    missing.Detach();
    DestroyWindow(host);
}

}  // namespace
