#pragma once
#include <functional>
#include <string>
#include <vector>

namespace cv {

// Application services the scripts call: outside addresses, quitting, frame rate, the clock of the wall.
class Application {
  public:
    // Opens an address in the platform's browser or store. Only http, https and market addresses are opened;
    // anything else is refused with an error-log line. Returns whether it was accepted.
    bool OpenURL(const std::string& url);
    std::vector<std::string> TakeOpenedUrls();
    // When set, accepted addresses are handed to the platform opener (a window session); otherwise only
    // recorded.
    void SetLaunchOpener(bool on) { launchOpener_ = on; }
    // A desktop or a browser has no store app: the store's web pages that market addresses stand for (an
    // app's page + its package name, a developer's page + the developer's name).
    void SetStoreWebPages(std::string appPrefix, std::string developerPrefix);
    // What the platform opener is given for an address the scripts open: market://details?id=X and
    // market://search?q=pub:Y become the store's web pages, other addresses stay as they are. Empty for a
    // market address that names no page of the store's web site.
    std::string PlatformAddress(const std::string& url) const;

    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetDisplayRefreshRate(int hz) { displayRefreshRate_ = hz; }
    int DisplayRefreshRate() const { return displayRefreshRate_; }

    // Seconds since the Unix epoch, UTC; advances with the engine's real clock so a virtual clock moves it
    // too.
    double UtcNow() const;
    void SetUtcBase(double epochSeconds) { utcBase_ = epochSeconds; }

    static Application* Current();
    static bool IsAllowedUrl(const std::string& url);

  private:
    std::vector<std::string> opened_;
    bool launchOpener_ = false;
    std::string storeWebAppPrefix_, storeWebDeveloperPrefix_;
    bool quitRequested_ = false;
    int targetFrameRate_ = -1;
    int displayRefreshRate_ = 60;
    double utcBase_ = 0;
};

} // namespace cv
