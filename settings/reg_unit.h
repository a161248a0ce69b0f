// An integer setting in a key below HKEY_CURRENT_USER.
#pragma once

#include "engine/registry/key_opening.h"

#include <cstdint>
#include <string>

namespace mendrake {

// "\SOFTWARE\Kestrava\Mendrake" below HKEY_CURRENT_USER.
extern const char* const SettingsKey;

std::int32_t ReadIntSetting(const std::string& key, const std::string& name, std::int32_t def);
void WriteIntSetting(const std::string& key, const std::string& name, std::int32_t value);
void DeleteSetting(const std::string& key, const std::string& name);

// The key `key` below HKEY_CURRENT_USER ("\SOFTWARE\..."), opened with full access and never
// created; and the same created with every missing level.
KeyOpening OpenUserKey(const std::string& key);
KeyOpening CreateUserKey(const std::string& key);

} // namespace mendrake
