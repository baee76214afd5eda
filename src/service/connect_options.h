#pragma once
// The options every database connection of the process is made with (the main connection of
// start-up and each session's own), built in one place from the process settings.
#include <filesystem>

#include "config/settings.h"
#include "db/connection.h"

namespace service {

db::ConnectOptions ConnectOptionsFor(const config::ProcessSettings& settings, const std::filesystem::path& home);

}  // namespace service
