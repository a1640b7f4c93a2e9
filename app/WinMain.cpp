#include <windows.h>

#include "app/VokimoApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    CVokimoApp app(instance);
    return app.Run(commandLine ? commandLine : "");
}
