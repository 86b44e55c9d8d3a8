// Runs a scope under a real comma-decimal locale (numbers and letter case both), as a host process
// may set one; the test fails, rather than passing unchecked, when no such locale can be set.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_saved = previous ? previous : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
            if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
            {
                m_active = true;
                return;
            }
        std::setlocale(LC_ALL, m_saved.c_str());
        ADD_FAILURE() << "no comma-decimal locale could be set (the test command installs locales-all)";
    }
    ~ScopedCommaLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    bool IsActive() const { return m_active; }

private:
    std::string m_saved;
    bool m_active = false;
};
