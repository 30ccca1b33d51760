// The scene API's item and state functions, with the small helpers scripts
// use beside them and the names kept only so that old scripts still run.

#include <cstdint>

#include "core/foundation/TMersenneTwister.h"
#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/core/Random.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalRepickableItem.h"
#include "engine/lo/SceneBindings.h"

using KS50::str;

namespace lantern_works {

namespace {

// A name that finds no item turns the call into a silent no-op, and the other setters here keep
// the same rule.
void SetItemInt(ScriptHelper& helper, const str& name, uint32_t index, uint32_t value) {
    if (LogicalItem* item = helper.FindLogicalItem(name)) item->SetScriptInt(index, value);
}

void SetItemFloat(ScriptHelper& helper, const str& name, uint32_t index, double value) {
    if (LogicalItem* item = helper.FindLogicalItem(name)) item->SetScriptReal(index, value);
}

// The answer 0 stands both for a stored zero and for a name that finds no item, so a script cannot
// tell the two apart.
uint32_t GetItemInt(ScriptHelper& helper, const str& name, uint32_t index) {
    LogicalItem* item = helper.FindLogicalItem(name);
    return item ? item->GetScriptInt(index) : 0;
}

bool IsCheating(ScriptHelper&) { return false; }

// Both ends can come out: with low 3 and high 5 the span is 3, and a draw of 0.5 gives 3 + 1 = 4.
// Each call seeds its own generator, so no sequence carries over from one call to the next.
int32_t GetRandomIntFromRange(ScriptHelper&, int32_t low, int32_t high) {
    KS50::TMersenneTwister generator;
    generator.Seed(NextSeed());
    const double x = generator.NextReal53();
    // Worked out in double because high - low can overflow 32 bits: the full int32_t range gives a
    // span of 4294967296.
    const double span = static_cast<double>(high) - static_cast<double>(low) + 1.0;
    return static_cast<int32_t>(static_cast<int64_t>(low) + static_cast<int64_t>(span * x));
}

void SetInteresting(ScriptHelper& helper, const str& name, bool flag) {
    if (LogicalItem* item = helper.FindLogicalItem(name)) item->SetInteresting(flag);
}

void SetTutorial(ScriptHelper& helper, const str& name, bool flag) {
    if (LogicalItem* item = helper.FindLogicalItem(name)) item->SetTutorial(flag);
}

// The item must both report the repickable kind and really be of that class; for anything else the
// flag is dropped.
void SetPlacable(ScriptHelper& helper, const str& name, bool flag) {
    LogicalItem* item = helper.FindLogicalItem(name);
    if (!item || !item->IsKindOf(LogicalItemStates::kRepickable)) return;
    if (LogicalRepickableItem* repickable = dynamic_cast<LogicalRepickableItem*>(item))
        repickable->SetPlacableSpot(flag);
}

// Null covers a missing item as well as an item without a current component, so the four
// registration calls below need a single test.
LogicalItemComponent* CurrentComponent(ScriptHelper& helper, const str& name) {
    LogicalItem* item = helper.FindLogicalItem(name);
    return item ? item->GetCurrentComponent() : nullptr;
}

// The registration is set on the component that is current at the moment of the call; the item's
// other components are not touched.
void RegisterForClicks(ScriptHelper& helper, const str& name) {
    if (LogicalItemComponent* component = CurrentComponent(helper, name))
        component->SetClickRegistration(true);
}

void UnRegisterForClicks(ScriptHelper& helper, const str& name) {
    if (LogicalItemComponent* component = CurrentComponent(helper, name))
        component->SetClickRegistration(false);
}

void RegisterForMO(ScriptHelper& helper, const str& name) {
    if (LogicalItemComponent* component = CurrentComponent(helper, name))
        component->SetMouseOverRegistration(true);
}

void UnRegisterForMO(ScriptHelper& helper, const str& name) {
    if (LogicalItemComponent* component = CurrentComponent(helper, name))
        component->SetMouseOverRegistration(false);
}

void ClickOnLo(ScriptHelper& helper, const str& name) {
    // A scripted click that comes during a restore is dropped, not kept for later.
    if (helper.IsRestoring()) return;
    LogicalItem* item = helper.FindLogicalItem(name);
    LogicalItemComponent* component = item ? item->GetCurrentComponent() : nullptr;
    VisualItemSet* set = component ? component->FindVisualSet(true) : nullptr;
    // A set can only have come from a found item, so item needs no second test here. The false
    // tells OnClick that no hint made the click.
    if (set) item->OnClick(set, false);
}

str LocalizeText(ScriptHelper&, const str& label, const str& a, const str& b, const str& c) {
    return Localize(label, a, b, c);
}

// Also 0 when no game state exists yet, which a script cannot tell from a real chapter 0.
uint32_t GetChapter(ScriptHelper&) { return GameState::Exists() ? GameState::Instance().GetChapter() : 0; }

// A remainder by 0 answers 0.
uint32_t Modulo(ScriptHelper&, uint32_t a, uint32_t b) { return b == 0 ? 0 : a % b; }

// Kept for old scripts: they accept their arguments and do nothing.
void HandleHudButtonVisibility(ScriptHelper&, const str&, uint32_t) {}
void SetBadClickEffect(ScriptHelper&, bool) {}
void AddActiveTodoItem(ScriptHelper&, const str&, const str&) {}
void FinishActiveTodoItem(ScriptHelper&, const str&) {}
void WriteRequest(ScriptHelper&, const str&) {}
void ShowMinigameDescribtion(ScriptHelper&, const str&) {}

}  // namespace

// The strings are the names scripts call, so changing one breaks the scripts that use it, while
// the C++ function behind it may be renamed freely. The two state calls are members of
// ScriptHelper; the rest are free functions that take the helper as their first parameter. The
// functions that do nothing must stay in the table too, or old scripts would no longer find them.
void AddItemBindings(ScriptHelper::Table& table) {
    table.Add("GetLOState", &ScriptHelper::GetLOState);
    table.Add("SetLOState", &ScriptHelper::SetLOState);
    table.Add("SetItemInt", &SetItemInt);
    table.Add("SetItemFloat", &SetItemFloat);
    table.Add("GetItemInt", &GetItemInt);
    table.Add("IsCheating", &IsCheating);
    table.Add("GetRandomIntFromRange", &GetRandomIntFromRange);
    table.Add("RegisterForClicks", &RegisterForClicks);
    table.Add("RegisterForMO", &RegisterForMO);
    table.Add("UnRegisterForClicks", &UnRegisterForClicks);
    table.Add("UnRegisterForMO", &UnRegisterForMO);
    table.Add("HandleHudButtonVisibility", &HandleHudButtonVisibility);
    table.Add("SetBadClickEffect", &SetBadClickEffect);
    table.Add("AddActiveTodoItem", &AddActiveTodoItem);
    table.Add("FinishActiveTodoItem", &FinishActiveTodoItem);
    table.Add("SetInteresting", &SetInteresting);
    table.Add("SetTutorial", &SetTutorial);
    table.Add("SetPlacable", &SetPlacable);
    table.Add("WriteRequest", &WriteRequest);
    table.Add("ShowMinigameDescribtion", &ShowMinigameDescribtion);
    table.Add("Localize", &LocalizeText);
    table.Add("ClickOnLo", &ClickOnLo);
    table.Add("GetChapter", &GetChapter);
    table.Add("Modulo", &Modulo);
}

}  // namespace lantern_works
