// The processor creates its user folders (presets, data, settings) under HOME; the
// preset tools point HOME at a fresh temporary folder for their run, so that they
// leave the real home alone, and remove it when done.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velloro::tools
{
    class ScratchHome
    {
    public:
        explicit ScratchHome (const char* tool)
        {
            std::string pattern = "/tmp/" + std::string (tool) + "-XXXXXX";
            if (const char* made = mkdtemp (pattern.data()))
            {
                path = made;
                setenv ("HOME", made, 1);
            }
        }

        ~ScratchHome()
        {
            std::error_code ec;
            if (! path.empty())
                std::filesystem::remove_all (path, ec);
        }

        ScratchHome (const ScratchHome&) = delete;
        ScratchHome& operator= (const ScratchHome&) = delete;

        bool made() const { return ! path.empty(); }

    private:
        std::string path;
    };
}
