#include "door/node_listing.h"

#include <string>

#include "door/session.h"

std::optional<NodeListing> ListingOfThisNode() {
    if (Session.SessionPhase == Phase::None || Session.CallerName.empty()) return std::nullopt;
    NodeListing info;
    // Named by the number alone: the environment's value may be a whole
    // folder path (Synchronet's SBBSNODE), whose number the folder gives.
    info.node = Session.NodeNumber > 0 ? std::to_string(Session.NodeNumber)
                : Session.LocalMode    ? "local"
                : Session.MultiNode    ? "?"  // the board told no number
                                       : "1";
    info.caller = Session.CallerName;
    if (Session.SessionPhase == Phase::StartUp)
        info.activity = "Starting";
    else if (Session.InChat)
        info.activity = "Chatting with the sysop";
    else if (Session.TableShown)
        info.activity = "At the card table";
    else
        info.activity = "In the menus";
    int32_t idle = TimeOfDaySeconds() - Session.LastKeyTime;
    if (idle < 0) idle += 86400;
    if (idle >= 60) info.activity += ", idle " + std::to_string(idle / 60) + " min";
    info.minutesLeft = Session.MinutesLeft;
    return info;
}
