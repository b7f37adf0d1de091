// Any bytes as the stored-settings file. What reads as intact must survive a
// write and a read unchanged; what does not must leave no values behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using eng::UserDefault;
    std::string text(reinterpret_cast<const char*>(data), size);
    UserDefault::Values values;
    values["stale"] = {UserDefault::Type::Integer, 1};
    std::string problem;
    if (!UserDefault::deserialize(text, values, &problem)) {
        if (!values.empty() || problem.empty()) std::abort();
        return 0;
    }
    std::string again = UserDefault::serialize(values);
    UserDefault::Values back;
    if (!UserDefault::deserialize(again, back, &problem) || back != values) std::abort();
    if (UserDefault::serialize(back) != again) std::abort();
    return 0;
}
