#pragma once
// Whether a GL renderer string names a rasterizer that runs on the CPU
// (Mesa's llvmpipe and softpipe, SwiftShader). There the GL path costs several
// times the CPU renderer's time for the same frames, so the window draws on the
// CPU unless asked for GL.
#include <algorithm>
#include <cctype>
#include <string>

namespace hp::desktop {

inline bool isSoftwareRasterizer(std::string glRenderer) {
    std::transform(glRenderer.begin(), glRenderer.end(), glRenderer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swiftshader"})
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace hp::desktop
