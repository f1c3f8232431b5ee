#pragma once
// The words the scene builders put on screen (content/captions.json): titles, button captions, labels and
// dialog texts, by screen. Level objectives and instructions stay with their levels in world.json.
#include <string>
#include <string_view>

namespace cv::content {

struct CaptionsContent {
    struct Startup {
        std::string title, loading;
    } startup;
    struct Consent {
        std::string heading, line1, line2, line3, privacyPolicy, no, ok;
    } consent;
    // The ad service's panels.
    struct AdPanels {
        std::string rewardTitle, rewardHint, unlockTitle, noVideoTitle, noVideoMessage, ok, noThanks,
            adStarting;
    } ads;
    // Shared by the menu's settings screen and the pause screen, so an option has one name everywhere.
    struct Settings {
        std::string music, sound, steering, wheel, buttons, tilt;
    } settings;
    struct Menu {
        std::string title, play, settings, moreGames, rateUs, moreApps, exit, moreGamesHint, support;
    } menu;
    struct Levels {
        std::string title, level, watchToUnlock, loading, tip;
    } levels;
    struct Gameplay {
        std::string parking, drive, reverse, look, pistol, gangster, distanceUnit, mission, paused, home,
            retry, resume, next, levelFailed, timesUpOffer, levelComplete, time, support, allComplete, thanks,
            rateUsTitle, rateUsAsk, rateUs, later, warning, ready;
    } gameplay;
    // The desktop player's page of the settings screen and its controls page.
    struct Desktop {
        std::string open, title, display, window, fullScreen, quality, automatic, low, high, fps, off, on,
            controls, keys, gamepad;
    } desktop;

    // Longest caption accepted: a label or a line of a dialog, not a paragraph.
    static constexpr std::size_t kMaxLength = 120;

    // Throws ContentError naming the file, the JSON pointer and the reason.
    static CaptionsContent Load(const std::string& path);
    static CaptionsContent Parse(std::string_view text, const std::string& sourceName);
};

} // namespace cv::content
