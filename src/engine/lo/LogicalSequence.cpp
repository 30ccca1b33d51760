#include "engine/lo/LogicalSequence.h"

#include <memory>

#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/visualitem/AnimationRegistry.h"

using KS50::str;
using KS50::TLuaTable;

namespace lantern_works {

namespace {

PuzzleLogicalSequence* gInstance = nullptr;

}  // namespace

PuzzleLogicalSequence* PuzzleLogicalSequence::Create() {
    Destroy();
    gInstance = new PuzzleLogicalSequence();
    return gInstance;
}

void PuzzleLogicalSequence::Destroy() {
    if (!gInstance) return;
    gInstance->Shutdown();
    delete gInstance;
    gInstance = nullptr;
}

PuzzleLogicalSequence* PuzzleLogicalSequence::GetInstance() { return gInstance; }

bool PuzzleLogicalSequence::HasInstance() { return gInstance != nullptr; }

PuzzleLogicalSequence::PuzzleLogicalSequence() = default;

PuzzleLogicalSequence::~PuzzleLogicalSequence() { Shutdown(); }

void PuzzleLogicalSequence::Shutdown() {
    for (BlockList::reverse_iterator it = blocks.rbegin(); it != blocks.rend(); ++it) delete *it;
    blocks.clear();
    stateLog.clear();
    itemStateChangedEvent.clear();
    itemPairEvent.clear();
    placementClickedEvent.clear();
    itemClickedEvent.clear();
    blockCompletedEvent.clear();
    sixthEvent.clear();
    zoominEnteredEvent.clear();
    areaEnteredEvent.clear();
    previousScreen = currentScreen = currentZoomin = str();
    preparedScreens.clear();
}

void PuzzleLogicalSequence::LoadBlocks(TLuaTable& definition) {
    ForEachSubtable(definition, *this, &PuzzleLogicalSequence::LoadBlock);
}

void PuzzleLogicalSequence::LoadBlock(TLuaTable& entry) {
    std::unique_ptr<PuzzleLogicalBlock> block(new PuzzleLogicalBlock(this));
    std::unique_ptr<TLuaTable> items(GetSubtable(entry, "LogicalItems"));
    if (!items) detail::RaiseMissingSubtable("LogicalItems");
    ForEachSubtable(*items, *block, &PuzzleLogicalBlock::LoadItem);
    blocks.push_back(block.release());
    if (std::unique_ptr<TLuaTable> list{GetSubtable(entry, "SceneConnections")})
        ForEachSubtable(*list, *blocks.back(), &PuzzleLogicalBlock::AddConnection);
    std::unique_ptr<TLuaTable> replacements(GetSubtable(entry, "OptionalReplacements"));
    const unsigned length = replacements ? replacements->GetLength() : 0;
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<TLuaTable> list(replacements->GetTable(double(i)));
        if (!list) RaiseFatalError("Empty entry within table found");
        const double target = list->GetNumber("block_to_replace", 10000);
        if (!(target >= 0 && target < double(blocks.size())))
            RaiseFatalError(str::sprintf("Block %u to replace does not exist", SaturateToUnsigned(target)));
        PuzzleLogicalBlock loaded(this);
        ForEachSubtable(*list, loaded, &PuzzleLogicalBlock::LoadItem);
        blocks[size_t(target)]->TakeReplacements(loaded);
    }
}

void PuzzleLogicalSequence::SetCurrentBlock(unsigned index) {
    currentBlock = index;
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (!block) return;
    block->SetRestoring(true);
    block->ResetItems();
    block->BuildItemTree();
}

PuzzleLogicalBlock* PuzzleLogicalSequence::GetCurrentBlock() const {
    return currentBlock < blocks.size() ? blocks[currentBlock] : nullptr;
}

LogicalItem* PuzzleLogicalSequence::FindItem(const str& name) const {
    for (PuzzleLogicalBlock* block : blocks)
        if (LogicalItem* item = block->FindItem(name)) return item;
    return nullptr;
}

bool PuzzleLogicalSequence::IsRestoringState() const {
    PuzzleLogicalBlock* block = GetCurrentBlock();
    return block && block->IsRestoring();
}

void PuzzleLogicalSequence::SetRestoringState(bool restoring) {
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->SetRestoring(restoring);
}

void PuzzleLogicalSequence::RecordStateChange(const str& name, unsigned state) {
    if (IsRestoringState()) return;
    stateLog.push_back(StateLogEntry{std::string(name.c_str()), state});
}

bool PuzzleLogicalSequence::WriteStateLog(const str& path) const {
    return WriteStateLogFile(path.c_str(), stateLog);
}

bool PuzzleLogicalSequence::ReadStateLog(const str& path) {
    stateLog.clear();
    return ReadStateLogFile(path.c_str(), stateLog);
}

void PuzzleLogicalSequence::SaveState(int saveType) { SaveStateTo(GetLogicalStateFileName(saveType, str())); }

void PuzzleLogicalSequence::SaveStateTo(const str& path) {
    // A failed write keeps the old file; the rest of the save goes on.
    WriteStateLog(path);
    if (GameState::Exists()) GameState::Instance().SetCurrentLocation(currentScreen);
    AnimationRegistry::GetInstance().SaveFlaggedStates();
}

void PuzzleLogicalSequence::LoadState(int saveType) {
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->PrepareConnections();
    ReadStateLog(GetLogicalStateFileName(saveType, str()));
    // Replays a copy: the log is what was read, whatever the setters do.
    const StateLog replay = stateLog;
    for (const StateLogEntry& entry : replay) ReplayStateChange(str(entry.name.c_str()), entry.state);
    if (GameState::Exists()) currentScreen = GameState::Instance().GetCurrentLocation();
}

void PuzzleLogicalSequence::ReplayStateChange(const str& name, unsigned state) {
    if (LogicalItem* item = FindItem(name)) item->SetState(state, true);
}

void PuzzleLogicalSequence::RestoreBlock(int saveType) {
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (block) {
        block->ResetItems();
        block->SetRestoring(true);
    }
    LoadState(saveType);
    if (block) block->SetRestoring(false);
    currentScreen = GameState::Exists() ? GameState::Instance().GetCurrentLocation() : str();
    if (currentScreen.byteLength() == 0) currentScreen = "menu";
    if (GameState::Exists()) {
        const str& resume = GameState::Instance().GetStartScreen();
        if (resume.byteLength() != 0 && resume != "menu") currentScreen = resume;
    }
    previousScreen = "menu";
}

}  // namespace lantern_works
