// A fresh temporary program folder holding copies of data/ and the built roamkit.res; it becomes
// the program folder for the test's lifetime.
#pragma once

#include <filesystem>
#include <string>

namespace test {

class ProgramDir {
public:
    explicit ProgramDir(bool with_data = true);
    ~ProgramDir();
    const std::filesystem::path& path() const { return dir_; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
private:
    std::filesystem::path dir_;
    std::filesystem::path old_cwd_;
};

std::filesystem::path fixture(const std::string& name);   // tests/fixtures/<name>
std::string read_fixture(const std::string& name);

}   // namespace test
