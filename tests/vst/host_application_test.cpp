// The host object plug-ins get as their context: its name, the messages
// and attribute lists it makes for them, and what it says it supports.
#include "audio/vst/vst3/controller.h"
#include "audio/vst/vst3/host_application.h"
#include "audio/vst/vst3/messages.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kvn::vst3 {

// Calls a HostApplication directly, with no plug-in loaded, the way a plug-in would use its host
// context. Each test makes its own hosts and gives their references back, by release() or through
// an adopting Ref. Objects made by createInstance come out through an untyped pointer whose
// reference belongs to the caller. Failures are told apart by result code, and where a value is
// written that value is checked too.
TEST(HostApplication, TellsItsNameInUtf16AndRefusesOneTooLong)
{
    HostApplication* host = new HostApplication;
    String128 name;
    ASSERT_EQ(host->getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Kavren");
    host->release();

    // A String128 has room for 128 characters including the terminator. So 127 characters fit, and
    // 128 are refused rather than cut.
    HostApplication* longName = new HostApplication(std::string(128, 'x'));
    EXPECT_EQ(longName->getName(name), kInternalError);
    longName->release();
    HostApplication* fits = new HostApplication(std::string(127, 'x'));
    EXPECT_EQ(fits->getName(name), kResultOk);
    fits->release();
}

TEST(HostApplication, MakesMessagesWhoseAttributesKeepTheirTypes)
{
    Ref<HostApplication> host = Ref<HostApplication>::adopt(new HostApplication);
    Uid cid = IMessage::iid;
    Uid iid = IMessage::iid;
    void* obj = nullptr;
    ASSERT_EQ(host->createInstance(cid.data(), iid.data(), &obj), kResultOk);
    // createInstance hands over a reference with the object. adopt() takes that one over without
    // adding another, so the message goes when the Ref does.
    Ref<IMessage> message = Ref<IMessage>::adopt(static_cast<IMessage*>(obj));
    message->setMessageID("parameter-set");
    EXPECT_STREQ(message->getMessageID(), "parameter-set");

    IAttributeList* a = message->getAttributes();
    ASSERT_TRUE(a);
    a->setInt("rate", 48000);
    a->setFloat("gain", 0.5);
    a->setString("name", u"Gain");
    const unsigned char blob[] = {1, 2, 3};
    a->setBinary("blob", blob, 3);
    int64 i = 0;
    double f = 0;
    EXPECT_EQ(a->getInt("rate", i), kResultOk);
    EXPECT_EQ(i, 48000);
    EXPECT_EQ(a->getFloat("rate", f), kResultFalse) << "an int is no float";
    EXPECT_EQ(a->getFloat("gain", f), kResultOk);
    EXPECT_EQ(f, 0.5);
    // The room is given in bytes: three 16-bit characters make 6, which holds "Ga" and the
    // terminator. Cutting still counts as success.
    TChar text[3];
    ASSERT_EQ(a->getString("name", text, sizeof text), kResultOk);
    EXPECT_EQ(std::u16string(text), u"Ga") << "cut to the room given, terminated";
    const void* data = nullptr;
    uint32 size = 0;
    ASSERT_EQ(a->getBinary("blob", data, size), kResultOk);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, blob, 3), 0);
    // A missing key answers with the same code as a key of another type.
    EXPECT_EQ(a->getInt("missing", i), kResultFalse);

    cid = IAttributeList::iid;
    iid = IAttributeList::iid;
    ASSERT_EQ(host->createInstance(cid.data(), iid.data(), &obj), kResultOk);
    static_cast<IAttributeList*>(obj)->release();
    // The class id now names something the host does not make, while the interface id still asks
    // for an attribute list. obj still holds the list's old address, so the null check proves that
    // a refusal clears the pointer.
    cid = IEditController::iid;
    EXPECT_EQ(host->createInstance(cid.data(), iid.data(), &obj), kResultFalse);
    EXPECT_EQ(obj, nullptr);
}

TEST(HostApplication, AnswersItsInterfacesAndTheirSupport)
{
    Ref<HostApplication> host = Ref<HostApplication>::adopt(new HostApplication);
    EXPECT_TRUE(query<IHostApplication>(host.get()->unknown()));
    EXPECT_TRUE(query<IPlugInterfaceSupport>(host.get()->unknown()));
    EXPECT_TRUE(query<FUnknown>(host.get()->unknown()));
    EXPECT_FALSE(query<IEditController>(host.get()->unknown()));
    EXPECT_EQ(host->isPlugInterfaceSupported(IComponentHandler::iid.data()), kResultTrue);
    // Making such objects is not the same as supporting the interface here: the host creates
    // attribute lists but answers false for them.
    EXPECT_EQ(host->isPlugInterfaceSupported(IAttributeList::iid.data()), kResultFalse);
}

}  // namespace kvn::vst3
