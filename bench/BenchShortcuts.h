#pragma once
// The shortcuts the launcher's benchmarks find among.
#include <string>

#include "core/Records.h"

inline ShortcutList LauncherShortcuts(int count) {
    // Names of the shapes people give: Chinese words, a program's own name,
    // a number; the targets paths of a few folders deep.
    const char* const words[] = {"记事本", "计算器", "项目", "文件夹", "会议记录", "Word", "报告", "微信", "网易云音乐",
                                 "下载", "图片", "重庆", "银行", "Visual Studio", "备份"};
    ShortcutList list;
    for (int i = 0; i < count; ++i) {
        ShortcutRecord record;
        record.id = i + 1;
        record.Name = std::string(words[i % 15]) + " " + words[(i / 15) % 15] + " " + std::to_string(i);
        record.Execute = "D:\\工作\\" + std::string(words[(i / 7) % 15]) + "\\file" + std::to_string(i) + ".docx";
        record.Type = "文件";
        list.push_back(std::move(record));
    }
    return list;
}
