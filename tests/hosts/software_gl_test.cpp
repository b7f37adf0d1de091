// The GL renderers the window leaves for the CPU by default: those that are
// themselves drawn on the CPU.
#include <gtest/gtest.h>

#include "hosts/desktop/SoftwareGl.h"

TEST(SoftwareGl, SoftwareRasterizersAreToldFromGpus) {
    for (const char* name :
         {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Google SwiftShader",
          "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader "
          "driver)",
          "LLVMPIPE"})
        EXPECT_TRUE(hp::desktop::isSoftwareRasterizer(name)) << name;
    for (const char* name :
         {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (radeonsi, navi23)",
          "NVIDIA GeForce RTX 3060/PCIe/SSE2", "Mali-G78", ""})
        EXPECT_FALSE(hp::desktop::isSoftwareRasterizer(name)) << name;
}
