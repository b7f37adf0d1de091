// Any bytes through the property-list reader: a value or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (eng::setMinimumLogLevel(eng::LogLevel::Error), true);
    (void)quiet;
    eng::Engine engine;
    std::string error;
    eng::Ref* root = eng::parsePlist(data, size, &error);
    // A failure always says why; a success says nothing.
    if ((root == nullptr) == error.empty()) std::abort();
    eng::AutoreleasePool::shared().drain();
    return 0;
}
