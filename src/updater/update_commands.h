#pragma once

#include <memory>
#include <string_view>

#include "base/event_sink.h"
#include "bridge/command_table.h"
#include "updater/updater.h"

namespace quilmora {

inline constexpr std::string_view kUpdateProgressEvent = "update-progress";

// The update commands of the page. Checking and installing block for as long as their HTTP
// traffic takes, so they run on threads of their own (CommandThread::long_running); they may run
// concurrently with each other. Updates are the desktop window's: a second screen may not call
// them.
//
// "update_check" {headers?: object of text values, e.g. {"X-Update-Channel": "stable",
//         "X-Update-Locale": "fr"}}
//     Answers null when there is no newer release (HTTP 204, or a version not newer than the
//     running one), otherwise the update, which becomes the pending one:
//         {"version": "0.3.0", "currentVersion": "0.2.2", "date": "<pub_date as sent>",
//          "notes": "<release notes>", "manifest": {<every member of the manifest as sent,
//          "mandatory" included>}}
//     "date" and "notes" are left out when the manifest has none. Fails with an error text on
//     network errors, the 15000 ms time-out, a status other than 2xx, an unreadable manifest
//     and a manifest without a package for this platform; a failed check forgets any pending
//     update.
// "update_install" {}
//     Downloads the pending update, verifies its signature, then installs it: on Linux the new
//     binary replaces the running one, on Windows the installer is kept to run as the program
//     ends. Answers null once that is done: the page then calls the shell's restart.
//     Fails with an error text, leaving the binary untouched and the update pending for a
//     retry; the text "no_pending_update" when there is none. While downloading it publishes
//     "update-progress", at most about ten a second:
//         {"event": "Started", "contentLength": <bytes or null when not announced>}
//         {"event": "Progress", "chunkLength": <bytes received since the last event>}
//         {"event": "Finished"}   (the download is complete; verification follows)
// "update_close" {}
//     Forgets the pending update. Answers null.
// "update_manual_url" {}
//     Answers where the pilot can fetch the latest package by hand: the update server's
//     "/api/update/quilmora/latest/{target}-{arch}".
//
// The handlers share `updater` and `events`, so a download may outlive the table.
void add_update_commands(CommandTable& table, std::shared_ptr<updater::Updater> updater,
                         std::shared_ptr<EventSink> events);

}  // namespace quilmora
