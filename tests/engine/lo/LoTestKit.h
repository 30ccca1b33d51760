#pragma once
// What the logical-item tests share: a facade with a window manager (whose
// script runs the callbacks) over a throw-away home, the fatal trap, item
// classes that record their calls for the rows whose classes come later, and
// visual-item surfaces made of named empty sets.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameWindow.h"
#include "implementation/GameplaySurface.h"
#include "implementation/VisualItemSurface.h"
#include "platform/TPlatformData.h"
#include "support/GameTestKit.h"
#include "support/PlatformTestEnv.h"

namespace lo_test {

typedef std::vector<std::string> Lines;

// Stands for the classes built later. It rests in its first state, except
// the kind 4001 stand-in, which never reaches a rest state; it takes clicks
// when told to and notes "<name>:<call>" for its rest, clicks and pointer
// movement.
class RecordingItem : public lantern_works::LogicalItem {
public:
    RecordingItem(lantern_works::PuzzleLogicalBlock* block, unsigned kind) : LogicalItem(block), kind(kind) {}

    bool IsKindOf(unsigned k) const override { return k == kind || LogicalItem::IsKindOf(k); }
    bool IsDone() override { return done; }
    void MarkDone(bool value) override { done = value; }
    void Refresh() override {}
    bool CanCheckCompletion() override { return false; }
    bool CheckCompletion() override { return false; }
    void SetDoneState() override {
        Note("rest");
        if (kind != 4001 && !components.empty()) state = components.begin()->first;
    }
    void Finish(bool) override {}
    bool IsSolved() override { return solved; }
    bool AcceptsClick() override { return true; }
    bool AcceptsMouseOver() override { return true; }
    bool OnClick(lantern_works::VisualItemSet*, bool) override {
        Note("click");
        return takesClicks;
    }
    bool OnMouseOver(lantern_works::VisualItemSet*) override {
        Note("over");
        return true;
    }
    bool OnMouseLeave(lantern_works::VisualItemSet*) override {
        Note("leave");
        return true;
    }
    void Note(const char* what) { Calls().push_back(std::string(GetName().c_str()) + ":" + what); }
    static Lines& Calls() {
        static Lines calls;
        return calls;
    }

    unsigned kind;
    bool done = true;
    bool solved = false;
    bool takesClicks = false;
};

template <unsigned Kind>
lantern_works::LogicalItem* MakeRecording(lantern_works::PuzzleLogicalBlock* block) {
    return new RecordingItem(block, Kind);
}

// A visual-item surface (or one of its kinds) named like its screen, holding
// an empty set of each name.
template <class S = lantern_works::VisualItemSurface>
boost::shared_ptr<S> MakeSurface(const std::string& name, const std::vector<std::string>& sets) {
    boost::shared_ptr<S> surface = boost::make_shared<S>("root/");
    surface->SetName(name.c_str());
    for (const std::string& set : sets)
        surface->GetVisualItemManager()->AddSet(new lantern_works::VisualItemSet(set.c_str()), nullptr);
    return surface;
}

// A flow over the location's definition, started on its first block with
// its API installed: active, with no saved block to replay.
inline lantern_works::PuzzleLogicalSequence& StartFlow(KS50::TLuaTable& definition) {
    lantern_works::PuzzleLogicalSequence* sequence = lantern_works::PuzzleLogicalSequence::Create();
    sequence->LoadBlocks(definition);
    sequence->SetCurrentBlock(0);
    sequence->GetScriptHelper()->RegisterBindings();
    sequence->SetRestoringState(false);
    sequence->SetActive(true);
    return *sequence;
}

// A game window whose container holds the surfaces, each on its own layer
// (1, 2, ...): the registrations look the screens up there.
class WindowOfSurfaces {
public:
    explicit WindowOfSurfaces(
        const std::vector<boost::shared_ptr<lantern_works::VisualItemSurface>>& surfaces)
        : window(new lantern_works::GameWindow()) {
        int layer = 1;
        for (const auto& surface : surfaces) {
            surface->SetContainerType(lantern_works::ContainerSurfaceType::Type(layer++));
            window->GetContainer().AddSurface(surface);
        }
    }
    std::unique_ptr<lantern_works::GameWindow> window;
};

// The registration of the set on the surface: {hit test, activity, count},
// or {} when it is not registered.
inline std::vector<int> Registration(lantern_works::VisualItemSurface& surface,
                                     lantern_works::VisualItemSet* set) {
    const auto& entries = surface.GetActivityRegistry()->GetEntries();
    const auto found = entries.find(set);
    if (found == entries.end()) return {};
    return {int(found->second.hitTest), int(found->second.activityType), int(found->second.refCount)};
}

inline std::string Name(const lantern_works::LogicalItem* item) {
    return item ? item->GetName().c_str() : "(none)";
}

class LoTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowManager = new KS50::TWindowManager();
        platform.reset(new KS50::TPlatform(new KS50::TPlatformData(windowManager, nullptr, nullptr)));
        lantern_works::GetClockStack();
        for (Row& row : rows)
            row.previous = lantern_works::PuzzleLogicalBlock::SetItemClass(row.kind, row.creator);
        RecordingItem::Calls().clear();
    }
    void TearDown() override {
        lantern_works::PuzzleLogicalSequence::Destroy();
        lantern_works::AnimationRegistry::Destroy();
        for (Row& row : rows) lantern_works::PuzzleLogicalBlock::SetItemClass(row.kind, row.previous);
        platform.reset();
        lantern_works::ClockStack::Destroy();
    }

    // The table the Lua expression evaluates to.
    std::unique_ptr<KS50::TLuaTable> Table(const std::string& expression) {
        KS50::TScript* script = windowManager->GetScript();
        script->DoLuaString(("lo_test_table = " + expression).c_str());
        std::unique_ptr<KS50::TLuaTable> table(script->GetGlobalTable("lo_test_table"));
        EXPECT_TRUE(table) << expression;
        return table;
    }
    double GlobalNumber(const char* name) {
        std::unique_ptr<KS50::TLuaTable> globals(windowManager->GetScript()->GetGlobalTable("_G"));
        return globals ? globals->GetNumber(name, -1) : -1;
    }
    // A new sequence holding the location, its block 0 current.
    lantern_works::PuzzleLogicalSequence& Location(const std::string& definition) {
        lantern_works::PuzzleLogicalSequence* sequence = lantern_works::PuzzleLogicalSequence::Create();
        sequence->LoadBlocks(*Table(definition));
        sequence->SetCurrentBlock(0);
        return *sequence;
    }
    RecordingItem* Recording(const char* name) {
        return dynamic_cast<RecordingItem*>(
            lantern_works::PuzzleLogicalSequence::GetInstance()->FindItem(name));
    }
    bool Logged(const std::string& line) const {
        for (const std::string& each : TPlatformTestEnv::Log())
            if (each.find(line) != std::string::npos) return true;
        return false;
    }

    struct Row {
        unsigned kind;
        lantern_works::PuzzleLogicalBlock::ItemCreator creator;
        lantern_works::PuzzleLogicalBlock::ItemCreator previous;
    };
    Row rows[7] = {{1, &MakeRecording<1>, nullptr},       {5, &MakeRecording<5>, nullptr},
                   {2000, &MakeRecording<2000>, nullptr}, {3000, &MakeRecording<3000>, nullptr},
                   {3600, &MakeRecording<3600>, nullptr}, {4001, &MakeRecording<4001>, nullptr},
                   {4002, &MakeRecording<4002>, nullptr}};
    TPlatformTestEnv env;
    game_test::FatalErrorTrap trap;
    KS50::TWindowManager* windowManager = nullptr;
    std::unique_ptr<KS50::TPlatform> platform;
};

}  // namespace lo_test
