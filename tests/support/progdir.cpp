/*
 * Creates the temporary program folder a test runs in and fills it from the data folder and the
 * built resource file. It then makes that folder the working directory and the program folder and
 * resets the language state. The destructor returns to the former directory, deletes the folder
 * and resets the language state again, ignoring errors so it cannot throw. fixture and
 * read_fixture find test input files.
 */
#include "support/progdir.h"

#include "core/lang.h"
#include "platform/fileio.h"
#include "platform/paths.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace test {

ProgramDir::ProgramDir(bool with_data)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "roamkit-test-XXXXXX").string();
    char* d = ::mkdtemp(tmpl.data());
    if (!d) throw std::runtime_error("mkdtemp failed");
    dir_ = d;
    if (with_data) {
        for (const auto& e : std::filesystem::directory_iterator(ROAMKIT_DATA_DIR))
            std::filesystem::copy(e.path(), dir_ / e.path().filename(), std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(std::filesystem::path(ROAMKIT_BUILD_DIR) / "roamkit.res", dir_ / "roamkit.res");
    }
    // The former directory is saved before the change so the destructor can leave the folder
    // before deleting it.
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    platform::set_program_dir(dir_);
    core::lang_reset();
    core::lang_akt = 0;
}

ProgramDir::~ProgramDir()
{
    std::error_code ec;
    std::filesystem::current_path(old_cwd_, ec);
    std::filesystem::remove_all(dir_, ec);
    core::lang_reset();
}

void ProgramDir::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string ProgramDir::read(const std::string& name) const { return platform::read_file(dir_ / name).value_or(""); }

std::filesystem::path fixture(const std::string& name) { return std::filesystem::path(ROAMKIT_FIXTURES_DIR) / name; }

std::string read_fixture(const std::string& name)
{
    auto r = platform::read_file(fixture(name));
    // A missing fixture is a non-fatal failure: the test goes on with an empty string.
    if (!r) ADD_FAILURE() << "fixture missing: " << name;
    return r.value_or("");
}

}   // namespace test
