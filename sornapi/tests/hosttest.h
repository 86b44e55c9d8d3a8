// The fixture of the host tests: a fresh session per test, captured output, and plug-in commands
// registered without loading a library.
#pragma once

#include "sornapi/sornapi.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

// A plug-in command whose body a test supplies; N tells the test's commands apart.
template <int N> class TestCommand : public HPxCommand
{
public:
    static inline std::function<HStatus(HPxCommand&, const HArgList&)> body;
    static HPxCommand* creator() { return new TestCommand; }
    HStatus doIt(const HArgList& args) override { return body(*this, args); }
};

class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host().resetSession();
        host().setOutput(&out);
        host().setErrorOutput(&err);
        fake = host().addPlugin("fake plug-in");
    }
    void TearDown() override
    {
        host().removePlugin(fake);
        host().resetSession();
    }

    static HHost& host() { return HHost::instance(); }
    static HUiModel& ui() { return host().ui(); }

    HStatus run(const std::string& text, HValue* result = nullptr)
    {
        HValue ignored;
        return host().execute(text, false, false, result ? *result : ignored);
    }
    // Runs one command and returns its result; the command must succeed.
    HValue value(const std::string& text)
    {
        HValue result;
        EXPECT_TRUE(run(text, &result)) << text << "\n" << err.str();
        return result;
    }
    std::string lastError() const
    {
        const auto errors = host().record().errors();
        return errors.empty() ? std::string() : errors.back();
    }
    template <int N>
    void addCommand(const std::string& name, std::function<HStatus(HPxCommand&, const HArgList&)> body)
    {
        TestCommand<N>::body = std::move(body);
        ASSERT_TRUE(host().registerCommand(fake, name, TestCommand<N>::creator));
    }

    std::ostringstream out;
    std::ostringstream err;
    HObject fake;
};
