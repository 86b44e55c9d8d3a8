// File-object event hub: delivery of codes in registration order, the handled flag, refusal of
// other event types, unregistering one of two entries, and a hub that stays gone once destroyed.
#include "objectmodel/yfileobjectevents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

class FileListener : public ICallback
{
public:
    FileListener(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    void* IQuery(uint32_t interfaceId, int) override
    {
        return interfaceId == IID_IYObject || interfaceId == IID_ICallback ? this : nullptr;
    }
    void Destroy(int) override { delete this; }

    void OnFileEvent(IRegister* source, YEventBase* event)
    {
        auto* fileEvent = static_cast<YFileObjectEvent*>(event);
        m_log.push_back(m_name + ":" + std::to_string(fileEvent->code));
        lastSource = source;
        lastObject = fileEvent->fileObject;
        if (markHandled) event->handled = 1;
    }

    bool markHandled = false;
    IRegister* lastSource = nullptr;
    IRyxObject* lastObject = nullptr;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

const YCallbackFnc kOnFileEvent = YCallbackOf(&FileListener::OnFileEvent);

// Listeners are removed at the end so that the process-wide hub is left as found.
struct HubFixture : ::testing::Test
{
    std::vector<std::string> log;
    FileListener a{"A", log};
    FileListener b{"B", log};

    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
        {
            YRyxObject_Unregister(&a, kOnFileEvent);
            YRyxObject_Unregister(&b, kOnFileEvent);
        }
    }
};

TEST_F(HubFixture, DeliversCodeAndObjectInRegistrationOrder)
{
    YRyxObject_Register(&a, kOnFileEvent);
    YRyxObject_Register(&b, kOnFileEvent);
    auto* fileObject = reinterpret_cast<IRyxObject*>(&log);
    YRyxObject_GenerateEvent(fileObject, 15);
    EXPECT_EQ(log, (std::vector<std::string>{"A:15", "B:15"}));
    EXPECT_EQ(b.lastObject, fileObject);
    EXPECT_EQ(b.lastSource, IQUERYFNC(YRyxObject_GetManager(), IID_IRegister, 0));
}

TEST_F(HubFixture, HandledStopsTheRest)
{
    YRyxObject_Register(&a, kOnFileEvent);
    YRyxObject_Register(&b, kOnFileEvent);
    a.markHandled = true;
    YRyxObject_GenerateEvent(nullptr, 16);
    EXPECT_EQ(log, (std::vector<std::string>{"A:16"}));
}

TEST_F(HubFixture, TwiceRegisteredIsCalledTwiceAndUnregisterRemovesOne)
{
    YRyxObject_Register(&a, kOnFileEvent);
    YRyxObject_Register(&a, kOnFileEvent);
    YRyxObject_GenerateEvent(nullptr, 1);
    YRyxObject_Unregister(&a, kOnFileEvent);
    YRyxObject_GenerateEvent(nullptr, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"A:1", "A:1", "A:2"}));
}

TEST_F(HubFixture, InterfacesAndOtherEventTypes)
{
    IYObject* hub = YRyxObject_GetManager();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub, YRyxObject_GetManager());
    auto* asRegister = static_cast<IRegister*>(IQUERYFNC(hub, IID_IRegister, 0));
    ASSERT_NE(asRegister, nullptr);
    EXPECT_NE(IQUERYFNC(hub, IID_ICallback, 0), nullptr);
    EXPECT_EQ(IQUERYFNC(hub, IID_YPlug, 0), nullptr);

    EXPECT_FALSE(asRegister->Register(512, &a, kOnFileEvent, kYEventMaskAll));
    EXPECT_FALSE(asRegister->Unregister(512, &a, kOnFileEvent));
    YRyxObject_GenerateEvent(nullptr, 3);
    EXPECT_TRUE(log.empty());
}

// Runs in a fresh process, so that the hub's one-way life is seen from its start.
void HubLifeFromStart()
{
    std::vector<std::string> log;
    FileListener a{"A", log};
    YRyxObject_GenerateEvent(nullptr, 15); // no hub yet: nothing, and none is made
    YRyxObject_Unregister(&a, kOnFileEvent);
    YRyxObject_Register(&a, kOnFileEvent);
    IYObject* hub = YRyxObject_GetManager();
    YRyxObject_GenerateEvent(nullptr, 15);
    DestroyYRyxObjectManager();
    YRyxObject_Register(&a, kOnFileEvent);
    YRyxObject_GenerateEvent(nullptr, 16);
    YRyxObject_Unregister(&a, kOnFileEvent);
    bool ok = hub != nullptr && YRyxObject_GetManager() == nullptr && log == std::vector<std::string>{"A:15"};
    std::exit(ok ? 0 : 1);
}

TEST(FileObjectHubLifeDeathTest, MadeOnFirstUseAndNeverAgainAfterDestruction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(HubLifeFromStart(), ::testing::ExitedWithCode(0), "");
}

} // namespace
