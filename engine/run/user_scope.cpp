#include "engine/run/user_scope.h"

#include <utility>

namespace mendrake {

UserScope OtherUser(std::string sid, std::string classes, std::string profileFolder) {
    UserScope user;
    user.root = static_cast<std::uint32_t>(platform::kUsers);
    user.hive = "\\" + sid;
    user.classes = std::move(classes);
    user.sid = std::move(sid);
    user.profileFolder = std::move(profileFolder);
    return user;
}

} // namespace mendrake
