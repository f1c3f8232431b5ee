/*
 * The constructor makes a uniquely named directory and the destructor deletes it, so whatever uses
 * the path has to finish before the object goes.
 */
#pragma once
// A folder of one test's own under the temporary folder, removed with everything in it.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace cv::testing {

class TempFolder {
  public:
    explicit TempFolder(const std::string& what = "app") {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / ("cashvan-test-" + what + "-XXXXXX")).string();
        // mkdtemp replaces the X's in place, hence the writable string; if it fails, the path
        // stays empty.
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have taken away its own rights to the folder, which would stop the removal.
        // Errors go to `ec`, so nothing is thrown here.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy's destructor would delete the folder under the other object.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string Str() const { return path_.string(); }

    // A file that cannot be opened reads as an empty string.
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
};

} // namespace cv::testing
