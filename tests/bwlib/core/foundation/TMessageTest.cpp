/*
 * Checks that a message keeps its type, name and window, and that class identity works without
 * language RTTI. Each class has an identity function whose address serves as its id, and IsKindOf
 * accepts that id either as a function pointer or as an integer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/foundation/TMessage.h"

namespace KS50 {
namespace {

// A class of its own identity, standing for any other message family.
class TOtherMessage : public TMessage {
public:
    KS50_CLASS_ID
    TOtherMessage() : TMessage(kGeneric, str(), nullptr) {}
};

// Identity functions have identical empty bodies; they must still stay apart.
struct TThirdKind {
    KS50_CLASS_ID
};

TEST(TMessageTest, CreateGivesAnEmptyGenericMessage) {
    // The caller owns what Create returns, hence the unique_ptr.
    std::unique_ptr<TMessage> message(TMessage::Create());
    EXPECT_EQ(message->GetType(), TMessage::kGeneric);
    EXPECT_EQ(message->GetName(), "");
    EXPECT_EQ(message->GetWindow(), nullptr);
    EXPECT_STREQ(message->GetClassName(), "TMessage");
}

TEST(TMessageTest, IsKindOfAnswersOnlyForTheMessageIdentity) {
    TMessage message(TMessage::kButtonPress, "ok", nullptr);
    const TClassIdFn own = ClassIdOf<TMessage>();
    const TClassIdFn other = ClassIdOf<TOtherMessage>();
    // TMessage uses the address of its Create function as its id, so the two must stay the same
    // function.
    EXPECT_EQ(own, AsClassId(&TMessage::Create));
    EXPECT_NE(own, other);
    EXPECT_NE(other, ClassIdOf<TThirdKind>());
    EXPECT_TRUE(message.IsKindOf(own));
    EXPECT_TRUE(message.IsKindOf(AsClassIdInt(own)));
    EXPECT_FALSE(message.IsKindOf(other));
    EXPECT_FALSE(message.IsKindOf(AsClassIdInt(other)));
}

TEST(TMessageTest, GameKindsAboveTheBaseCarryTheirValues) {
    // A made-up address is enough, because the pointer is only stored and compared here, not
    // followed.
    auto* window = reinterpret_cast<TWindow*>(uintptr_t{0x1000});
    TMessage message(TMessage::kUserMessageBase + 5, "open-map", window);
    TMessage copy = message;
    // The base is 1000, so the fifth kind above it is 1005.
    EXPECT_EQ(copy.GetType(), 1005);
    EXPECT_EQ(copy.GetName(), "open-map");
    EXPECT_EQ(copy.GetWindow(), window);
    EXPECT_TRUE(copy.IsKindOf(ClassIdOf<TMessage>()));
}

}  // namespace
}  // namespace KS50
