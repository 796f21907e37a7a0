#include "core/tests/temp_folder.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

TempFolder::TempFolder()
{
    static std::atomic<int> counter = 0;
    // The process id alone does not set test programs apart under Node, where
    // every WebAssembly program is process 42: a random number does.
    static const unsigned run = std::random_device()();
    m_path = std::filesystem::temp_directory_path() /
             ("yomiban-test-" + std::to_string(::getpid()) + "-" + std::to_string(run) + "-" +
              std::to_string(counter++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempFolder::write(const std::filesystem::path& name,
                                        std::string_view bytes) const
{
    std::filesystem::path file = m_path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}
