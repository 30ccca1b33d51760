/*
 * Runs the jewel-matching board: the rules object decides on a grid of numbers, and this code
 * makes the picture sets, sounds, timers and dialogs follow. A swap leads to CheckForResults,
 * which removes groups and queues a fall; the fall refills the board and queues the next check,
 * until nothing is left to do and StartPlayerInput returns control. These steps reach each other
 * largely through delayed Lua statements that call the globals installed here, so the delays set
 * the order. The state field decides which late calls still count, and rules and board must change
 * together.
 */
#include "implementation/surfaces/minigame/JBSurface.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <lua.hpp>

#include "core/foundation/LogLine.h"
#include "core/foundation/TClock.h"
#include "core/foundation/TMersenneTwister.h"
#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/core/LuaReaders.h"
#include "engine/core/Random.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/PausableClock.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/LwTextGraphic.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/TransitionBase.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/JewelExitContent.h"
#include "implementation/dialogs/JewelSkipContent.h"
#include "implementation/dialogs/UpgradesContent.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

using KS50::str;
using KS50::TVec2;

const char* const JBSurface::kPopupFont = "fonts/default.mvec";

namespace {

const uint32_t kMaxUnsigned = 4294967295u;
// Hit mode of the cell pictures: bounding box, disabled and unselectable
// sets too.
const uint32_t kCellHitMode = 7;
const KS50::TVec4 kPopupColor(0.88627f, 0.8745f, 0.549f, 1.0f);
// The jewel board's timer kind in the game state.
const uint32_t kBoardTimer = 2;
const uint32_t kOneMinute = 60000;
const char* const kReady = "particles/message_ready.lua";
const char* const kGo = "particles/message_go.lua";
const char* const kDust = "particles/jewel_dust.lua";
// Where the board's big messages show, on the scene layer.
const float kMessageX = 512.0f;
const float kMessageY = 307.0f;
// A logical item's state once done, and the lost board's last attempt.
const uint32_t kItemDone = 5000;
const uint32_t kLastAttempt = 4003;

typedef ParametricHandler<JBSurface, Sequencer::Ptr> SequencerHandler;

// Negative numbers and NaN give 0, and large ones are capped, since converting an out-of-range
// double is undefined. A fraction is cut, so 2.9 gives 2.
uint32_t ClampedUnsigned(double value) {
    if (!(value > 0)) return 0;
    if (value >= double(kMaxUnsigned)) return kMaxUnsigned;
    return uint32_t(value);
}

bool NameContains(const str& text, const char* part) { return std::strstr(text.c_str(), part) != nullptr; }

// Names pasted into scripts and set names: letters, digits and "_" only.
void CheckJewelName(const str& name) {
    // An empty name fails as well. The cast to unsigned char is needed because isalnum is
    // undefined for negative character values.
    bool good = name.byteLength() != 0;
    for (const char* c = name.c_str(); good && *c; ++c)
        good = std::isalnum(static_cast<unsigned char>(*c)) || *c == '_';
    if (!good) RaiseFatalError(str::sprintf("Malformed jewel name '%s'", name.c_str()));
}

// A key of a keyed animation: a value at a time.
KeyedAnimation::Key KeyAt(uint32_t time, float x, float y = 0.0f) {
    KeyedAnimation::Key key;
    key.time = time;
    key.x = x;
    key.y = y;
    return key;
}

}  // namespace

JBSurface::JBSurface(const KS50::str& surfaceRoot)
    : MiniGameSurface(surfaceRoot),
      upgrades(new UpgradesContent()),
      exitContent(new JewelExitContent()),
      skipContent(new JewelSkipContent()),
      lostContent(new YesNoContent()) {}

// The Lua globals hold this pointer, so they are released before anything they could reach is
// taken down. The jewels go next, while the manager that deletes their sets is still there.
JBSurface::~JBSurface() {
    StopWatchingLostDialog();
    globals.Release();
    DeleteAllJewels();
    // Their sets went to the surface's manager, which deletes them.
    for (auto& entry : typeManagers) entry.second->ClearLists();
}

bool JBSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kJBSurface || MiniGameSurface::IsKindOf(kind);
}

void JBSurface::Initialize() {
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable("jewelboard_surface");
    // LoadConfig and the animation lookups read this copy, because the loaded table itself is
    // handed over to SetConfig on the next line.
    surfaceTable.reset(new KS50::TLuaTable(*table));
    SetConfig(std::move(table));
    MiniGameSurface::Initialize();
    LoadConfig();
    UpdateBoardShape();
    // Shading takes its position from each cell's picture, so it can only be computed after
    // UpdateBoardShape has attached the pictures.
    for (int32_t r = 0; r < rules.Rows(); ++r)
        for (int32_t c = 0; c < rules.Columns(); ++c) UpdateCellShading(r, c);

    VisualItemManager& manager = *GetVisualItemManager();
    if (VisualItem* overshade = manager.FindSetContaining("_ef_overshade", false)->GetItem(0))
        Subscribe(overshade->drawEvent, new SimpleHandler<JBSurface>(this, &JBSurface::OnOvershadeDrawn));
    const char* const cursors[] = {"_ef_bonus1", "_ef_bonus2", "_ef_bonus3"};
    for (int i = 0; i < 3; ++i) {
        bonusCursors[i] = manager.FindSetContaining(cursors[i], false);
        bonusCursors[i]->SetEnabled(false);
    }
    goldTile = manager.FindSetContaining("_pr_goldtile", false);
    goldTile->SetEnabled(false);
    // This set may be missing. ShowScorePopup then does nothing and the rest of the scoring goes
    // on.
    scorePopup = manager.GetSet("BlockScoreGained", true);
    if (scorePopup) scorePopup->SetEnabled(false);

    InstallGlobals();

    FindHud().UpdateScoreCounter();
    FindHud().UpdateSpecialsCounter();
    if (GameState::Exists()) GameState::Instance().SetTimer(kBoardTimer, boardTimeMs);
    upgrades->Initialize();
    exitContent->Initialize();
    skipContent->Initialize();

    // A 100 ms beat for the flying coins: each end of the sequencer releases one coin, and
    // SpawnNextCoin restarts it while more are waiting.
    coinSequencer = MakeBasicSequencer(100, 0, true, true);
    Subscribe(coinSequencer->GetEndEvent(), new SequencerHandler(this, &JBSurface::SpawnNextCoin));
    lostContent->Initialize();
    // Needs the pictures attached earlier, since the rectangle is built from their centres.
    ComputeBoardRect();
}

// Gives the Lua statements queued throughout this code something to call. A name here and the name
// in a queued string must match exactly, or the step in question does not run. The number each
// function returns is its count of Lua results.
void JBSurface::InstallGlobals() {
    const auto plain = [this](const char* name, void (JBSurface::*member)()) {
        globals.Install(name, [this, member](lua_State*) {
            (this->*member)();
            return 0;
        });
    };
    // For globals that take a row and a column, counted from zero. The cell is checked before the
    // call, because the members index the board without a check of their own.
    const auto cell = [this](const char* name, void (JBSurface::*member)(int32_t, int32_t)) {
        globals.Install(name, [this, name, member](lua_State* state) {
            const int32_t row = int32_t(luaL_checknumber(state, 1));
            const int32_t column = int32_t(luaL_checknumber(state, 2));
            if (CheckScriptCell(name, row, column)) (this->*member)(row, column);
            return 0;
        });
    };
    plain("StartPlayerInput", &JBSurface::StartPlayerInput);
    plain("StartJewelBoard", &JBSurface::StartJewelBoard);
    cell("RemoveGoldenTile", &JBSurface::RemoveGoldenTile);
    plain("ClearScorePopups", &JBSurface::ClearScorePopups);
    plain("ClearBoard", &JBSurface::ClearBoard);
    plain("UpdateBoardShape", &JBSurface::UpdateBoardShape);
    plain("ClearExplosions", &JBSurface::ClearExplosions);
    globals.Install("AddSingleJewel", [this](lua_State* state) {
        const int32_t row = int32_t(luaL_checknumber(state, 1));
        const int32_t column = int32_t(luaL_checknumber(state, 2));
        const bool first = lua_toboolean(state, 3) != 0;
        if (!CheckScriptCell("AddSingleJewel", row, column)) return 0;
        // The old jewel would be orphaned.
        if (board[row][column].jewel) {
            KS50::LogLine(
                str::sprintf("AddSingleJewel: cell %i %i already holds a jewel", row, column).c_str());
            return 0;
        }
        AddSingleJewel(row, column, first);
        return 0;
    });
    globals.Install("AddNewJewels", [this](lua_State* state) {
        AddNewJewels(lua_toboolean(state, 1) != 0);
        return 0;
    });
    plain("CheckForResults", &JBSurface::CheckForResults);
    globals.Install("JewelsFallenSound", [this](lua_State* state) {
        JewelsFallenSound(lua_toboolean(state, 1) != 0);
        return 0;
    });
    globals.Install("RemoveSingleJewel", [this](lua_State* state) {
        const int32_t row = int32_t(luaL_checknumber(state, 1));
        const int32_t column = int32_t(luaL_checknumber(state, 2));
        if (!CheckScriptCell("RemoveSingleJewel", row, column)) return 0;
        // Looks for a jewel first, so a statement that arrives after the cell was emptied is
        // logged and dropped.
        if (!board[row][column].jewel) {
            KS50::LogLine(str::sprintf("RemoveSingleJewel: cell %i %i holds no jewel", row, column).c_str());
            return 0;
        }
        RemoveSingleJewel(row, column);
        return 0;
    });
    plain("ClearJewels", &JBSurface::ClearJewels);
    // Performs the fall and tells the script whether any jewel moved.
    globals.Install("DoFall", [this](lua_State* state) {
        lua_pushboolean(state, Fall(false));
        return 1;
    });
    plain("ShowUpgradesWindow", &JBSurface::ShowUpgradesWindow);
}

bool JBSurface::CheckScriptCell(const char* global, int32_t row, int32_t column) const {
    if (rules.OnBoard(row, column)) return true;
    KS50::LogLine(str::sprintf("%s: cell %i %i is off the board", global, row, column).c_str());
    return false;
}

// These two sequencers belong to no picture set, so they are advanced here.
void JBSurface::Update() {
    MiniGameSurface::Update();
    if (coinSequencer) coinSequencer->Update();
    if (hintTimer) hintTimer->Update();
}

// The bonus cursors are drawn after the rest of the surface, which puts them on top.
void JBSurface::RenderContent() {
    MiniGameSurface::RenderContent();
    for (VisualItemSet* cursor : bonusCursors)
        if (cursor && cursor->IsEnabled()) cursor->Draw(1);
}

// ---------------------------------------------------------------- the model

void JBSurface::LoadConfig() {
    // The order follows the data: the board shape, the jewel types, the covers, then the picture
    // sets named after them, and last the animations for those names. A missing board is fatal,
    // while a missing cover table only leaves the cover slots empty.
    std::unique_ptr<KS50::TLuaTable> jb(surfaceTable ? GetSubtable(*surfaceTable, "jb_table") : nullptr);
    if (!jb) RaiseFatalError("Required subtable 'jb_table' not found");
    std::unique_ptr<KS50::TLuaTable> definition(GetSubtable(*jb, "board_definition"));
    if (!definition) RaiseFatalError("Required subtable 'board_definition' not found");
    ForEachSubtable(*definition, *this, &JBSurface::ReadBoardDefinition);
    if (board.empty() || board[0].empty()) RaiseFatalError("Board definition 'board_definition' is empty");

    if (std::unique_ptr<KS50::TLuaTable> types{GetSubtable(*jb, "weights_table")})
        ForEachSubtable(*types, *this, &JBSurface::ReadJewelType);
    CheckJewelTypes();
    obscurers.clear();
    // Slot 0 is the ice cover and slot 1 the rock cover. Either may stay null, so users of a slot
    // have to test it.
    obscurers.resize(2);
    if (std::unique_ptr<KS50::TLuaTable> covers{GetSubtable(*jb, "obscurers_table")})
        ForEachSubtable(*covers, *this, &JBSurface::ReadObscurer);
    boardTimeMs = ClampedUnsigned(ReadNumber(*jb, "board_time", 600));
    SetBoardTime(boardTimeMs);
    cutscene = ReadString(*jb, "cutscene_on_end", str());

    for (const std::unique_ptr<Jewel>& jewel : jewelTypes) LoadJewelItems(*jewel, true);
    for (const std::unique_ptr<Jewel>& jewel : obscurers)
        if (jewel) LoadJewelItems(*jewel, false);

    VisualItemManager& manager = *GetVisualItemManager();
    manager.InitializeItemAnimations(*surfaceTable, "jewel_table", false, GetEffectList());
    animationTables.reset(GetSubtable(*surfaceTable, "jewel_table_animations"));
    for (const std::unique_ptr<Jewel>& jewel : jewelTypes) {
        // A name without a table gives null here, which stands for a jewel without that animation.
        jewel->shine.reset(FindJewelAnimationTable(jewel->name + "_shine"));
        jewel->move.reset(FindJewelAnimationTable(jewel->name + "_move"));
        jewel->explode.reset(FindJewelAnimationTable(jewel->name + "_explode"));
        jewel->special.reset(FindJewelAnimationTable(jewel->name + "_special"));
    }
    for (const std::unique_ptr<Jewel>& jewel : obscurers) {
        if (!jewel) continue;
        jewel->shine.reset(FindJewelAnimationTable(jewel->name + "_shine"));
        jewel->move.reset(FindJewelAnimationTable(jewel->name + "_move"));
        jewel->explode.reset(FindJewelAnimationTable(jewel->name + "_explode"));
    }
    preselect = manager.FindSetContaining("_ef_preselect", false);
    preselect->SetEnabled(false);
}

// Called once for each row in order, so the rows read so far give the index of the new one. Unlike
// a grid that tolerates longer rows, this one demands equal widths.
void JBSurface::ReadBoardDefinition(KS50::TLuaTable& rowTable) {
    const int32_t row = int32_t(board.size());
    const uint32_t length = rowTable.GetLength();
    if (row > 0 && length != board[0].size())
        RaiseFatalError(str::sprintf("Board definition row %i has %u cells where the first has %u", row + 1,
                                     length, uint32_t(board[0].size())));
    // The rules row must exist before the cells are built, because SetValue below writes through
    // it.
    rules.cells.emplace_back(length);
    board.emplace_back();
    for (uint32_t i = 1; i <= length; ++i) {
        // A BoardSet keeps the rules pointer and its coordinates instead of a reference to its
        // cell, so it stays valid while rules.cells grows.
        board.back().emplace_back(&rules, row, int32_t(i - 1));
        BoardSet& cell = board.back().back();
        cell.SetValue(ClampedUnsigned(rowTable.GetNumber(double(i), 999999)));
        if (cell.Cell().iced || cell.Cell().buried) rules.hasCovers = true;
    }
    shading.emplace_back(length);
}

// A jewel type is known by its index, which is the same in rules.types and jewelTypes. Both lists
// therefore grow together and in table order, and neither may be sorted or filtered alone.
void JBSurface::ReadJewelType(KS50::TLuaTable& entry) {
    const str name = ReadString(entry, "jewel_name", str());
    CheckJewelName(name);
    std::unique_ptr<Jewel> jewel(new Jewel(name, float(ReadNumber(entry, "jewel_weight", -1)),
                                           GetBoundedUnsigned(entry, "special_power", 0),
                                           GetBoundedUnsigned(entry, "limit", 10000)));
    jewel->bonus = GetBoundedUnsigned(entry, "bonus", 0);
    JewelKind kind;
    kind.power = jewel->power;
    kind.weight = jewel->weight;
    kind.limit = jewel->limit;
    kind.bonus = jewel->bonus;
    rules.types.push_back(kind);
    jewelTypes.push_back(std::move(jewel));
}

void JBSurface::ReadObscurer(KS50::TLuaTable& entry) {
    const double id = ReadNumber(entry, "jewel_id", -1);
    // The number is tested before it becomes an index. A missing id reads as -1 and is refused,
    // and a fraction such as 0.5 is refused as well.
    if (id != 0 && id != 1) RaiseFatalError(str::sprintf("Obscurer 'jewel_id' must be 0 or 1, not %g", id));
    const str name = ReadString(entry, "jewel_name", str());
    CheckJewelName(name);
    obscurers[size_t(id)].reset(new Jewel(name, 1.0f, 0, 1000));
}

// Collects the indices of the types without a special power and insists on three, the least the
// board can be generated from.
void JBSurface::CheckJewelTypes() {
    plainTypes.clear();
    for (size_t i = 0; i < jewelTypes.size(); ++i)
        if (jewelTypes[i]->power == JewelRules::kPlain) plainTypes.push_back(uint32_t(i));
    if (plainTypes.size() < 3)
        RaiseFatalError("Not enough non special jewels to generate the board. Need at least 3 types");
}

// Loads one jewel's pictures from its own folder, for instance "icons/jewels/jewels_ruby/" for
// "ruby", and shares the sets with the surface's manager so that they can be cloned there.
void JBSurface::LoadJewelItems(Jewel& jewel, bool selectable) {
    const str folder = "icons/jewels/jewels_" + jewel.name + "/";
    KS50::TScript* script = GetGameScript();
    // Kept at once: its sets go to the surface's manager, and the
    // destructor makes it forget them whatever happens below.
    std::unique_ptr<VisualItemManager>& own = typeManagers[jewel.name];
    own.reset(new VisualItemManager());
    if (script) {
        // The global "jewel_script" is overwritten for each jewel, so its table is fetched right
        // after the file has run.
        script->DoLuaString(("jewel_script = dofile(" + QuoteLuaString(folder + "items.lua") + ")").c_str());
        std::unique_ptr<KS50::TLuaTable> items(script->GetGlobalTable("jewel_script"));
        if (items) own->LoadItems(*items, folder + "images/", -1, false);
    }
    GetVisualItemManager()->AddSets(own->GetSetMap());
    jewel.templateSet = own->FindSetContaining(jewel.name, false);
    if (selectable) jewel.templateSet->SetSelectable(true);
    // The template itself stays hidden; CloneJewel and CreateObscurer enable the copies they make
    // of it.
    jewel.templateSet->SetEnabled(false);
}

// The caller owns the table it gets. Null means no name, no animation list or no entry of that
// name, and a list entry that is not a table is fatal.
KS50::TLuaTable* JBSurface::FindJewelAnimationTable(const KS50::str& name) {
    if (name.byteLength() == 0 || !animationTables) return nullptr;
    const unsigned length = animationTables->GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<KS50::TLuaTable> entry(animationTables->GetTable(double(i)));
        if (!entry) RaiseFatalError("Malformed animation table entry");
        if (entry->GetString("animation_name", str()) == name) return entry.release();
    }
    return nullptr;
}

// Rows and columns count from one in the set names, so cell (0, 0) is looked up as "_pr_blr1s1"
// after the surface's name.
VisualItemSet* JBSurface::GetCellSet(int32_t row, int32_t column) {
    return GetVisualItemManager()->GetSet(str::sprintf("%s_pr_blr%is%i", name.c_str(), row + 1, column + 1),
                                          true);
}

// Gives each tile a fresh copy of the plain tile picture and attaches it to its cell. Attaching
// also clears the gold mark and enables the tile by the cell's kind, so running this again turns a
// gilded board plain.
void JBSurface::UpdateBoardShape() {
    VisualItemManager& manager = *GetVisualItemManager();
    VisualItemSetList shadings;
    manager.CollectSetsContaining(shadings, "_ef_sh", nullptr);
    SetSetsEnabled(shadings, false);
    VisualItemSet* plain = manager.GetSet(name + "_pr_policko", false);
    plain->SetEnabled(false);
    VisualItem* source = plain->GetItem(0);
    for (int32_t r = 0; r < rules.Rows(); ++r) {
        for (int32_t c = 0; c < rules.Columns(); ++c) {
            VisualItemSet* tile =
                manager.GetSet(str::sprintf("%s_pr_blr%is%i", name.c_str(), r + 1, c + 1), false);
            VisualItem* item = tile->GetItem(0);
            if (source && source->image && item) {
                Image* image = CloneImage(source->image.get());
                // The position comes from the item's present picture, which the following SetImage
                // replaces.
                image->SetPosition(item->GetCenter());
                item->SetImage(image);
            }
            board[r][c].AttachPicture(tile);
        }
    }
}

void JBSurface::UpdateCellShading(int32_t row, int32_t column) {
    Shading& entry = shading[row][column];
    // The old entry is wiped first, so a cell that no longer has an open border loses its shading.
    entry = Shading();
    const uint32_t mask = rules.ShadingMask(row, column);
    if (mask == 0) return;
    entry.set = GetVisualItemManager()->GetSet(str::sprintf("%s_ef_sh%u", name.c_str(), mask), true);
    if (entry.set && board[row][column].picture) entry.position = board[row][column].picture->GetCenter();
}

// The image is drawn directly at each stored position. One shading set can thus serve many cells
// without being moved or enabled.
void JBSurface::DrawShading() {
    for (const auto& row : shading) {
        for (const Shading& entry : row) {
            Image* image = entry.set ? entry.set->GetImage() : nullptr;
            if (image) image->DrawAtScaled(entry.position, 1.0f, 1.0f, 0);
        }
    }
}

// The ice is drawn second and so lies over the border shading.
void JBSurface::OnOvershadeDrawn() {
    DrawShading();
    DrawIceOverlays();
}

// Extends the centres of the first and last cell by half a cell. With a cell size of 50 and a
// first centre at (100, 80), the rectangle starts at (75, 55). HoverCell depends on it.
void JBSurface::ComputeBoardRect() {
    const TVec2 first = CellCenter({0, 0});
    const TVec2 last = CellCenter({rules.Rows() - 1, rules.Columns() - 1});
    const int32_t half = kCellSize / 2;
    boardRect = KS50::TRect(int32_t(first.x) - half, int32_t(first.y) - half, int32_t(last.x) + half,
                            int32_t(last.y) + half);
}

KS50::TVec2 JBSurface::CellCenter(const BoardCell& cell) const {
    const VisualItemSet* picture = board[cell.row][cell.column].picture;
    return picture ? picture->GetCenter() : TVec2();
}

// A cell that already has a cover keeps it, which makes repeated calls harmless. The copy's name
// carries the row and column, so each cover can exist only once per cell.
void JBSurface::CreateObscurer(int32_t row, int32_t column, uint32_t which) {
    BoardSet& cell = board[row][column];
    Jewel* cover = GetObscurer(which);
    if (cell.overlay || !cover || !cover->templateSet) return;
    VisualItemSet* clone = GetVisualItemManager()->CloneSet(cover->templateSet->GetName(),
                                                            str::sprintf("_%i_%i", row, column), true);
    if (!clone) return;
    clone->SetEnabled(true);
    clone->SetAlpha(1.0f);
    clone->SetSelectable(true);
    clone->SetPosition(CellCenter({row, column}));
    clone->RemoveAnimations(AnimationType::atAnimationExtended);
    // The cover's shine starts at once, unlike that of a jewel, which waits for a hint.
    if (const KeyedAnimation::Ptr shine = cover->MakeShineAnimation()) {
        clone->AddAnimation(AnimationType::atAnimationExtended, shine);
        shine->GetSequencer()->Start();
    }
    cell.overlay = clone;
}

// Rebuilds the covers from the hadIce and hadRock marks, which remember the original layout after
// a cover was broken. The ice count starts from zero, so a second call gives the same number and
// does not add to it.
void JBSurface::RestoreObscurers() {
    rules.icedCount = 0;
    for (int32_t r = 0; r < rules.Rows(); ++r) {
        for (int32_t c = 0; c < rules.Columns(); ++c) {
            JewelCell& cell = rules.At(r, c);
            if (cell.hadIce) {
                CreateObscurer(r, c, 0);
                cell.iced = true;
                ++rules.icedCount;
            }
            if (cell.hadRock) {
                CreateObscurer(r, c, 1);
                cell.buried = true;
            }
        }
    }
}

void JBSurface::RemoveObscurers() {
    for (auto& row : board) {
        for (BoardSet& cell : row) {
            if ((cell.Cell().iced || cell.Cell().buried) && cell.overlay) {
                GetVisualItemManager()->DeleteSet(cell.overlay);
                // The pointer has to be cleared with the set, because CreateObscurer takes a set
                // pointer for a cover still in place. The iced and buried marks are left as they
                // are.
                cell.overlay = nullptr;
            }
        }
    }
}

// Acts only after AbandonBoard, and just once, as the flag is dropped here. The cell kinds are put
// back before UpdateBoardShape, which enables the tiles by those kinds.
void JBSurface::RestoreBoardShape() {
    if (!abandoned) return;
    for (int32_t r = rules.Rows() - 1; r >= 0; --r)
        for (int32_t c = rules.Columns() - 1; c >= 0; --c) board[r][c].RestoreShape(r, c);
    abandoned = false;
    UpdateBoardShape();
    if (rules.hasCovers) RestoreObscurers();
}

void JBSurface::ClearGoldTiles() {
    VisualItemSet* plain = GetVisualItemManager()->GetSet(name + "_pr_policko", false);
    VisualItem* source = plain->GetItem(0);
    for (auto& row : board) {
        for (BoardSet& cell : row) {
            if (!cell.Cell().gold || !cell.picture) continue;
            if (VisualItem* item = cell.picture->GetItem(0)) {
                if (source && source->image) item->SetImage(CloneImage(source->image.get()));
            }
            // Attaching the same picture again is what clears the gold mark.
            cell.AttachPicture(cell.picture);
        }
    }
}

// Draws the hidden ice template's image over each cell still marked as iced.
void JBSurface::DrawIceOverlays() {
    Jewel* ice = GetObscurer(0);
    if (!rules.hasCovers || !ice || !ice->templateSet) return;
    Image* image = ice->templateSet->GetImage();
    if (!image) return;
    for (int32_t r = 0; r < rules.Rows(); ++r) {
        for (int32_t c = 0; c < rules.Columns(); ++c) {
            if (!rules.At(r, c).iced) continue;
            const TVec2 at = CellCenter({r, c});
            image->DrawAtScaled(at, 1.0f, 1.0f, 0);
        }
    }
}

// Deletes through the manager, so the jewel values in the rules grid are emptied along with the
// sets. The type counts are untouched; ClearJewels resets those.
void JBSurface::DeleteAllJewels() {
    VisualItemManager* manager = GetVisualItemManager();
    for (auto& row : board)
        for (BoardSet& cell : row)
            if (manager) cell.DeleteJewel(*manager);
}

VisualItemSet* JBSurface::CloneJewel(uint32_t type) {
    // A type that is out of range, such as a -1 turned unsigned, gives no set, and callers have to
    // accept null.
    if (type >= jewelTypes.size() || !jewelTypes[type]->templateSet) return nullptr;
    // The serial goes into the copy's name, so two jewels of one type do not collide.
    ++jewelSerial;
    const Jewel& jewel = *jewelTypes[type];
    VisualItemSet* clone = GetVisualItemManager()->CloneSet(jewel.templateSet->GetName(),
                                                            str::sprintf("_%i", jewelSerial), true);
    if (!clone) return nullptr;
    clone->SetAlpha(1.0f);
    clone->SetSelectable(true);
    clone->SetEnabled(true);
    clone->RemoveAnimations(AnimationType::atAnimationExtended);
    // The shine is only attached here; ShowHint finds it by name and starts it.
    if (const KeyedAnimation::Ptr shine = jewel.MakeShineAnimation())
        clone->AddAnimation(AnimationType::atAnimationExtended, shine);
    return clone;
}

// ----------------------------------------------------------------- play

void JBSurface::Queue(const KS50::str& statement, uint32_t delay) { QueueIn(statement, delay, name); }

// Without a current script helper the statement is dropped, and with it the step it would have
// started.
void JBSurface::QueueIn(const KS50::str& statement, uint32_t delay, const KS50::str& context) {
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->ScheduleLuaCall(statement, delay, context, true);
}

void JBSurface::PlaySound(const char* sound) { PlaySoundFromDatabase(sound, false, 1.0f, 0, 0); }

// Sums the row and column distances: (2, 3) and (2, 4) give 1 and are neighbours, while the
// diagonal (2, 3) and (3, 4) gives 2.
bool JBSurface::IsNeighbour(const BoardCell& a, const BoardCell& b) const {
    return std::abs(a.row - b.row) + std::abs(a.column - b.column) == 1;
}

// Asks the tile pictures themselves, so it follows their real places. HoverCell uses plain
// arithmetic instead, which suits the frequent mouse moves.
BoardCell JBSurface::HitCell(const KS50::TPoint& point) const {
    for (int32_t r = 0; r < rules.Rows(); ++r)
        for (int32_t c = 0; c < rules.Columns(); ++c)
            if (board[r][c].picture && board[r][c].picture->HitTest(point, kCellHitMode)) return {r, c};
    return BoardCell();
}

BoardCell JBSurface::HoverCell(const KS50::TPoint& point) const {
    // Points left of or above the board must be refused before the division, since integer
    // division rounds towards zero and would put a point 10 outside into the first column.
    if (point.x < boardRect.left || point.y < boardRect.top || point.x >= boardRect.right ||
        point.y >= boardRect.bottom)
        return BoardCell();
    // With a corner at (75, 55) and cells of 50, the point (130, 60) gives row 5 / 50 = 0 and
    // column 55 / 50 = 1.
    const BoardCell cell{(point.y - boardRect.top) / kCellSize, (point.x - boardRect.left) / kCellSize};
    // The rectangle comes from the tile centres: its edge, or tiles at
    // another pitch, can map past the last row or column.
    return rules.OnBoard(cell.row, cell.column) ? cell : BoardCell();
}

// A click is sorted by where it lands: off the board, on a gap, on an empty slot, or on a jewel.
// An armed bonus takes precedence over selecting a jewel, except the free swap, which works
// through an ordinary swap.
void JBSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    if (handled) return;
    ShowGuide("MouseClick");
    if (state != kPlaying || boardPaused || IsInputBlocked()) return;
    mouseDown = true;
    MiniGameSurface::OnMouseDown(point, handled);
    // Any accepted click puts the hint off by a full period.
    StartHintTimer(false);
    const BoardCell hit = HitCell(point);
    const uint32_t armed = ArmedBonus();
    if (!hit.IsSet()) {
        // Off the board the armed bonus goes back.
        if (armed != 0) {
            FindHud().CancelJewelBoardBonus(true);
            if (armed == 2) DisableBonusCursors();
        }
        Select(-1, -1);
        return;
    }
    if (rules.At(hit).kind < 2) {
        Select(-1, -1);
        return;
    }
    const BoardSet& cell = board[hit.row][hit.column];
    if (cell.IsEmptySlot()) {
        // A copy, because AttemptSwap takes its cells by reference and resets the selection while
        // it runs.
        const BoardCell selected = selection;
        secondSelection = hit;
        // With a jewel selected, the click sends it into the empty slot. Otherwise the slot itself
        // becomes the selection, and a jewel chosen next moves into it.
        if (selected.IsSet() && board[selected.row][selected.column].jewel) {
            AttemptSwap(selected, hit, true);
        } else {
            Select(hit.row, hit.column);
        }
        // The row and single-tile bonuses work on an empty slot too, as both can gild a tile that
        // holds no jewel.
        if (armed == 6) {
            ApplySingleTileBonus(hit.row, hit.column);
        } else if (armed == 5) {
            ApplyRowBonus(hit.row);
        }
        return;
    }
    switch (armed) {
        case 1:
            ApplySameTypeBonus(hit.row, hit.column);
            return;
        case 2:
            ApplyPatternBonus(hit.row, hit.column);
            return;
        case 5:
            ApplyRowBonus(hit.row);
            return;
        case 6:
            ApplySingleTileBonus(hit.row, hit.column);
            return;
        default:
            break;
    }
    const JewelCell& state = cell.Cell();
    if (!state.iced && !state.buried) {
        PlaySound("jb_gemclick");
        if (!selection.IsSet()) {
            Select(hit.row, hit.column);
        } else if (selection != hit) {
            // The last argument tells whether the selected cell is an empty slot, in which case
            // the clicked jewel moves there and no exchange of two jewels takes place.
            AttemptSwap(selection, hit, board[selection.row][selection.column].IsEmptySlot());
        } else {
            Select(-1, -1);
        }
        return;
    }
    // A covered jewel can be neither selected nor swapped, so the click only gives the sound of
    // its cover.
    if (state.iced) PlaySound("jb_iceclick");
    if (state.buried) PlaySound("jb_rockclick");
}

// Does two jobs: it follows the jewel under the pointer for the bonus highlights, and it turns a
// drag from the selected cell into a swap.
void JBSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    if (clearing || handled || boardPaused) return;
    const BoardCell cell = HoverCell(point);
    BoardJewel* jewel =
        cell.IsSet() && rules.At(cell).kind > 1 ? board[cell.row][cell.column].jewel.get() : nullptr;
    const uint32_t armed = ArmedBonus();
    if (jewel) {
        // The highlight is rebuilt only when the pointer reaches another jewel, not with each
        // small movement.
        if (jewel->set != hovered) {
            ClearHighlight();
            hovered = jewel->set;
            if (armed == 1) HighlightJewelType(hovered);
            if (armed == 5) HighlightRow(hovered);
        }
    } else {
        hovered = nullptr;
        ClearHighlight();
    }
    if (armed == 2) UpdateBonusCursor(point);
    if (!mouseDown || !selection.IsSet()) return;
    BoardSet& selected = board[selection.row][selection.column];
    // A selected jewel is dragged away from the selection marker towards its target.
    if (selected.jewel) {
        const BoardCell target = GetDragTarget(point, preselect, selection);
        if (!target.IsSet()) return;
        AttemptSwap(selection, target, board[target.row][target.column].IsEmptySlot());
    } else {
        // For a selected empty slot the drag works the other way round: it points at the jewel to
        // fetch, so the cells are passed in reverse and the jewel remains the first of the two.
        const BoardCell target = GetDragTarget(point, selected.picture, selection);
        if (!target.IsSet() || board[target.row][target.column].IsEmptySlot()) return;
        AttemptSwap(target, selection, true);
    }
}

void JBSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    mouseDown = false;
    MiniGameSurface::OnMouseUp(point, handled);
}

void JBSurface::OnMouseLeave() { mouseDown = false; }

// Any cell off the board clears the selection, and (-1, -1) is the usual way to ask for that. The
// second selection is forgotten in either case.
void JBSurface::Select(int32_t row, int32_t column) {
    selection = {row, column};
    secondSelection = BoardCell();
    if (!preselect) return;
    if (row >= 0 && rules.OnBoard(row, column)) {
        preselect->SetPosition(CellCenter(selection));
        preselect->SetEnabled(true);
    } else {
        selection = BoardCell();
        preselect->SetEnabled(false);
    }
}

BoardCell JBSurface::GetDragTarget(const KS50::TPoint& point, VisualItemSet* reference,
                                   const BoardCell& cell) {
    Image* image = reference ? reference->GetImage() : nullptr;
    if (!image) return BoardCell();
    // Marker minus pointer: a pointer 30 below the reference gives y = -30. The rules turn this
    // into a neighbouring cell, or none.
    const TVec2 delta = image->GetPosition(false) - TVec2(float(point.x), float(point.y));
    return rules.DragTarget(delta, cell);
}

uint32_t JBSurface::ArmedBonus() const {
    return GameState::Exists() ? GameState::Instance().GetArmedBonus() : 0;
}

bool JBSurface::FreeSwapArmed() const { return ArmedBonus() == 3; }

// Besides yes and no, the rules can answer that the second cell should become the selection. That
// is carried out here, and the caller is told no swap takes place.
bool JBSurface::TrySwap(const BoardCell& a, const BoardCell& b, bool testOnly) {
    const JewelRules::SwapAnswer answer = rules.TrySwap(a, b, testOnly, FreeSwapArmed());
    if (answer == JewelRules::kSelectSecond) Select(b.row, b.column);
    return answer == JewelRules::kSwap;
}

// Performs the swap if the rules allow it or a free move is pending. A refused swap of two
// neighbours is played as a mismatch, while a refused move into an empty slot ends silently.
void JBSurface::AttemptSwap(const BoardCell& a, const BoardCell& b, bool intoEmpty) {
    if (a == b) return;
    // Read before the swap, so that the bonus consumed afterwards is the one the rules were asked
    // about.
    const bool freeSwap = FreeSwapArmed();
    if (TrySwap(a, b, intoEmpty) || freeMove) {
        DoSwap(a, b, intoEmpty);
        // A new move starts a new chain, and CheckForResults compares this value with 1 to choose
        // the match sound.
        rules.combo = 1;
        Select(-1, -1);
        freeMove = false;
        // The free swap is used up.
        if (freeSwap) FindHud().CancelJewelBoardBonus(false);
        return;
    }
    if (IsNeighbour(a, b) && !intoEmpty) {
        PlayMismatch(a, b);
        PlayMismatch(b, a);
        Select(-1, -1);
        PlaySound("jb_mismatch");
    }
}

// Two jewels are required unless the move goes into an empty slot. The resolving state set here
// makes OnMouseDown ignore clicks until the board has come to rest.
void JBSurface::DoSwap(const BoardCell& a, const BoardCell& b, bool intoEmpty) {
    BoardSet& from = board[a.row][a.column];
    BoardSet& to = board[b.row][b.column];
    if (!intoEmpty && (!from.jewel || !to.jewel)) return;
    const TVec2 delta = CellCenter(b) - CellCenter(a);
    state = kResolving;
    // The moves are started before SwapJewels, while each jewel is still stored under the cell it
    // leaves. They take 200 ms, and the check queued for 300 ms finds them finished.
    if (from.jewel) AnimateMove(delta, 200, from.jewel->set, false);
    if (to.jewel) AnimateMove(TVec2() - delta, 200, to.jewel->set, false);
    SwapJewels(a, b);
    Queue("CheckForResults();", 300);
}

// Picture records and rules grid are exchanged together; doing only one would make the player see
// other jewels than the rules match.
void JBSurface::SwapJewels(const BoardCell& a, const BoardCell& b) {
    std::swap(board[a.row][a.column].jewel, board[b.row][b.column].jewel);
    rules.SwapJewels(a, b);
}

void JBSurface::PlayMismatch(const BoardCell& cell, const BoardCell& toward) {
    BoardJewel* jewel = board[cell.row][cell.column].jewel.get();
    state = kResolving;
    if (!jewel || !jewel->set) return;
    const TVec2 delta = CellCenter(toward) - CellCenter(cell);
    const Sequencer::Ptr sequencer = MakeBasicSequencer(500, 0, true, false);
    // The keys lead to the other cell and back to a zero offset, so the jewel's own position does
    // not change. The rules grid is not touched either.
    const KeyedAnimation::Key keys[] = {KeyAt(0, 0, 0), KeyAt(500, delta.x, delta.y), KeyAt(1000, 0, 0)};
    jewel->set->RemoveAnimations(AnimationType::atPosition);
    jewel->set->AddAnimation(AnimationType::atPosition, MakeKeyedAnimation(keys, 3, sequencer, str()));
    Subscribe(sequencer->GetEndEvent(), new SequencerHandler(this, &JBSurface::OnMismatchEnded));
    sequencer->Start();
}

// Both jewels of a refused swap end their move: the first end gives the board
// back, the second finds it no longer resolving.
void JBSurface::OnMismatchEnded(Sequencer::Ptr) {
    if (state == kResolving) StartPlayerInput();
}

// The hub of the resolving cycle. It removes groups until none is left, then takes one of three
// ways: after matches it queues the clean-up and the fall, with jewels still hanging it queues a
// fall alone, and otherwise it asks AddNewJewels to fill up or hand over control.
void JBSurface::CheckForResults() {
    if (state == kAbandoned || state == kPlaying || state == kWon) return;
    // The opening fill is over once results are checked, so later jewels are drawn by weight and
    // may form matches on their own.
    noMatchFill = false;
    int32_t rounds = 0;
    while (ResolveNextGroup(rules.swapOrigin.IsSet())) ++rounds;
    StartHintTimer(false);
    if (name == "jb_oracle" && ScriptHelper::Current()) {
        ScriptHelper& helper = *ScriptHelper::Current();
        if (helper.GetLOState("jb_oracle_swap") == 5000 && helper.GetLOState("jb_oracle_swap_close") != 5000)
            ShowGuide("JbOracleSwapClose");
    }
    if (rounds > 0) {
        PlayMatchSound(rules.combo == 1);
        // Marked cells get new jewels after the groups have been processed and before the fall
        // moves anything.
        if (!rules.marked.empty()) RerollMarkedCells();
        // Both statements wait for the longest explosion. With explosions of 800 and 1200 ms they
        // run after 1200 ms, so no picture is deleted halfway.
        Queue("ClearExplosions();", uint32_t(longestExplosion));
        Queue("DoFall();", uint32_t(longestExplosion));
        ScoreMatchedCells();
        // Reset only after both delays were taken from it; the next pass collects its own maximum.
        longestExplosion = 0;
    } else if (Fall(true)) {
        // Finished moves are folded into the jewels' positions, so the coming fall starts from
        // where they are seen.
        SettleAllJewels();
        Queue("DoFall();", 100);
    } else {
        AddNewJewels(false);
    }
}

// After a swap the first search looks only around the swapped cell, and later ones take the
// largest group on the board. The answer false ends the loop in CheckForResults.
bool JBSurface::ResolveNextGroup(bool afterSwap) {
    rules.group.clear();
    if (afterSwap) {
        rules.FindMatchesAt(rules.swapOrigin.row, rules.swapOrigin.column, true, false);
        rules.IsResultGroup();
    } else if (!rules.FindLargestGroup()) {
        return false;
    }
    ProcessGroup(false);
    return true;
}

void JBSurface::ProcessGroup(bool fromBonus) {
    if (rules.group.empty()) {
        // Clearing the origin lets the caller's loop go on to the board-wide search. Left set, it
        // would have the same cell examined again.
        rules.swapOrigin = BoardCell();
        return;
    }
    // The power is applied before the rules process the group, because it reads the jewels that
    // are about to be removed. Groups made by a bonus do not trigger it.
    if (!fromBonus) ApplySpecialPower(rules.PowerAt(rules.group.front()));
    VisualItemManager& manager = *GetVisualItemManager();
    const std::vector<CellOutcome> outcomes = rules.ProcessGroup();
    bool shapeChanged = false;
    for (const CellOutcome& outcome : outcomes) {
        // Collected over the whole group, so the borders are recomputed once at the end and not
        // for each cell.
        shapeChanged = shapeChanged || outcome.madeGap || outcome.action == CellOutcome::kFillGapBelow;
        BoardSet& cell = board[outcome.cell.row][outcome.cell.column];
        if (outcome.action == CellOutcome::kBreakCover) {
            if (outcome.buried) PlaySound("jb_unburry");
            if (outcome.iced) PlaySound("jb_icemelt");
            // The explosion takes its picture from the cover that was there.
            JewelCell& state = cell.Cell();
            state.iced = outcome.iced;
            state.buried = outcome.buried;
            explosions.push_back(CreateExplosion(outcome.cell, true));
            state.iced = state.buried = false;
            if (cell.overlay) manager.DeleteSet(cell.overlay);
            cell.overlay = nullptr;
            // Breaking a cover uses up the hit, and the jewel beneath stays in its cell.
            continue;
        }
        // The jewel's type still names its template.
        cell.Cell().jewel = outcome.type;
        VisualItemSet* explosion =
            CreateExplosion(outcome.cell, false, outcome.action == CellOutcome::kFillGapBelow);
        cell.Cell().jewel = JewelRules::kNoJewel;
        explosions.push_back(explosion);
        // The explosion is a separate copy made from the template, so the jewel's own set can go
        // at once.
        cell.DeleteJewel(manager);
        if (outcome.action == CellOutcome::kFillGapBelow) {
            // The jewel exploded above a gap and fills it: the tile one row further down comes
            // back into play.
            board[outcome.cell.row + 1][outcome.cell.column].RestoreTile(outcome.cell.row + 1,
                                                                         outcome.cell.column);
        } else if (outcome.madeGap) {
            cell.MakeGap();
        } else if (outcome.beetleLeaves && explosion) {
            AnimateMove(TVec2(0, 800), 1000, explosion, false);
            longestExplosion = 500;
        }
    }
    // A gap dug or filled changes its neighbours' borders.
    if (shapeChanged) {
        for (int32_t r = 0; r < rules.Rows(); ++r)
            for (int32_t c = 0; c < rules.Columns(); ++c) UpdateCellShading(r, c);
    }
}

// The counterpart of CheckForResults for a group chosen by a bonus: one group, then the same
// sound, clean-up, fall and score.
void JBSurface::ResolveGroup(bool fromBonus) {
    ProcessGroup(fromBonus);
    PlayMatchSound(true);
    Queue("ClearExplosions();", uint32_t(longestExplosion));
    Queue("DoFall();", uint32_t(longestExplosion));
    ScoreMatchedCells();
    longestExplosion = 0;
}

// Gives the first animation whose name contains the part. A null set or no match gives a null
// pointer, which callers test.
KeyedAnimation::Ptr JBSurface::FindSetAnimation(VisualItemSet* set, const char* namePart) {
    if (!set) return KeyedAnimation::Ptr();
    for (const auto& entry : set->GetAnimationMap())
        if (entry.second && NameContains(entry.second->GetName(), namePart)) return entry.second;
    return KeyedAnimation::Ptr();
}

// Makes a copy of the template at the cell, plays its explosion once and raises longestExplosion.
// The rules cell must still name the jewel or carry the cover marks, since the template is chosen
// from them.
VisualItemSet* JBSurface::CreateExplosion(const BoardCell& at, bool cover, bool special) {
    const JewelCell& cell = rules.At(at);
    VisualItemSet* source = nullptr;
    if (cover) {
        Jewel* jewel = GetObscurer(cell.buried ? 1 : 0);
        source = jewel ? jewel->templateSet : nullptr;
    } else if (cell.jewel < jewelTypes.size()) {
        source = jewelTypes[cell.jewel]->templateSet;
        // A template without the wanted animation counts as no template and ends in the fatal
        // error below.
        if (source && !FindSetAnimation(source, special ? "special" : "explode")) source = nullptr;
    }
    if (!source) RaiseFatalError(str::sprintf("No explode anim for jewel %i %i", at.row, at.column));
    VisualItemSet* clone = GetVisualItemManager()->CloneSet(
        source->GetName(), str::sprintf("_%i_%i_%i", at.row, at.column, jewelSerial), true);
    if (!clone) RaiseFatalError(str::sprintf("No explode anim for jewel %i %i", at.row, at.column));
    clone->RemoveAnimations(AnimationType::atAnimationExtended);
    std::unique_ptr<KS50::TLuaTable> table(
        FindJewelAnimationTable(source->GetName() + (special ? "_special" : "_explode")));
    // If the table has an entry, the copy gets an animation with a sequencer of its own, so
    // several explosions of one type run independently. The name is set because the lookup below
    // goes by it.
    if (table) {
        const Sequencer::Ptr sequencer = MakeBasicSequencerFromTable(*table, 0);
        const KeyedAnimation::Ptr animation =
            MakeExtendedAnimation(*table, sequencer, "animation_extended", nullptr);
        if (animation) {
            animation->SetName(source->GetName() + (special ? "_special" : "_explode"));
            sequencer->SetLoopLimit(1);
            clone->AddAnimation(AnimationType::atAnimationExtended, animation);
        }
    }
    clone->SetPosition(CellCenter(at) + (special ? TVec2(-1, 14) : TVec2()));
    // 800 ms holds when the animation is missing or reports no length. An animation of 1200 ms
    // makes the picture hold for 1200 ms before its short fade.
    uint32_t duration = 800;
    if (const KeyedAnimation::Ptr animation = FindSetAnimation(clone, special ? "special" : "explode")) {
        animation->GetSequencer()->Start();
        if (animation->GetTotalTime() != 0) duration = animation->GetTotalTime();
        if (special) animation->GetSequencer()->SetProgress(0.05f);
        animation->Update();
    }
    clone->AddAnimation(AnimationType::atTransparency, MakeHoldFadeAnimation(duration, 50));
    if (special) clone->SetIndexAndUpdate(19);
    clone->SetEnabled(true);
    longestExplosion = std::max(longestExplosion, int32_t(duration));
    return clone;
}

// The argument matters only for an ordinary match, where it separates the first match of a chain
// from later ones. Special groups have their own sound.
void JBSurface::PlayMatchSound(bool first) {
    switch (rules.soundEvent) {
        case 0:
            PlaySound(first ? "jb_match" : "jb_matchmore");
            PlaySound("jb_jwin");
            break;
        case 1:
            PlaySound("jb_gold_exploded");
            break;
        case 2:
            PlaySound("jb_time_exploded");
            break;
        case 3:
            PlaySound("jb_fire_exploded");
            break;
        case 4:
            PlaySound("jb_bpearl_exploded");
            break;
        case 5:
            PlaySound("jb_wpearl_exploded");
            break;
        case 6:
            PlaySound("jb_beetle_explode");
            break;
        case JewelRules::kBeetleFell:
            PlaySound("jb_beetle_fall");
            break;
        case JewelRules::kBlackPearlUsed:
            PlaySound("jb_bpearl_used");
            break;
        case JewelRules::kWhitePearlUsed:
            PlaySound("jb_wpearl_used");
            break;
        default:
            break;
    }
    // The event is used up, so the next group without one falls back to the ordinary match sound.
    rules.soundEvent = 0;
}

// The rules work out points per cell and put the sum into total, which is booked once. The game
// time serves as a serial in the popup names, keeping them apart from popups of earlier passes.
void JBSurface::ScoreMatchedCells() {
    if (rules.scored.empty()) return;
    const uint32_t serial = GetClockStack()->GetClock(ClockStack::ctGameClock)->GetTime();
    int32_t total = 0;
    for (const CellScore& score : rules.ScorePass(total)) {
        ShowScorePopup(score.cell, score.points, serial);
        if (score.turnedGold) {
            // The rules marked it; the picture follows.
            rules.At(score.cell).gold = false;
            TurnGold(score.cell);
        }
    }
    AddScore(total);
    // Popups fade for 600 ms. The second call, 200 ms later, catches those whose fade was not
    // quite finished at the first.
    QueueIn("ClearScorePopups();", 600, str());
    QueueIn("ClearScorePopups();", 800, str());
}

// The mark is set even if the gold picture could not be placed, because CheckAndFinish counts
// marks, not pictures.
bool JBSurface::TurnGold(const BoardCell& at) {
    BoardSet& cell = board[at.row][at.column];
    if (cell.Cell().gold) return false;
    if (goldTile) cell.SetGoldTile(*goldTile);
    cell.Cell().gold = true;
    return true;
}

void JBSurface::AddScore(int32_t points) {
    if (GameState::Exists()) GameState::Instance().AddScore(points, 1);
    FindHud().UpdateScoreCounter();
    // Remembers what this attempt earned, so that AbandonBoard can take exactly that amount back.
    boardPoints += points;
}

void JBSurface::ShowScorePopup(const BoardCell& at, int32_t points, uint32_t serial) {
    // Without the template the score still counts.
    if (!scorePopup) return;
    VisualItemSet* popup = GetVisualItemManager()->CloneSet(
        scorePopup->GetName(), str::sprintf("_%i_%i_%i_%u", at.row, at.column, points, serial), true);
    if (!popup) return;
    if (VisualItem* item = popup->GetItem(0)) {
        item->SetTextGraphic(new LwTextGraphic(str::sprintf("+%i", points), kCellSize, kCellSize, 0,
                                               kPopupFont, 24, kPopupColor));
        item->SetTextRect(KS50::TRect(0, 0, kCellSize, kCellSize));
        item->hitTestRegion = KS50::TRect(0, 0, kCellSize, kCellSize);
    }
    popup->SetEnabled(true);
    popup->SetPosition(CellCenter(at) - TVec2(kCellSize / 4, kCellSize / 4));
    // One sequencer drives both the fade and the rise of 20, so a single start sets them off
    // together, and ClearScorePopups need only look at the fade.
    const Sequencer::Ptr sequencer = MakeBasicSequencer(600, 0, true, false);
    const KeyedAnimation::Key fade[] = {KeyAt(0, 0.1f), KeyAt(300, 1.0f), KeyAt(600, 0.1f)};
    popup->AddAnimation(AnimationType::atTransparency, MakeKeyedAnimation(fade, 3, sequencer, str()));
    popup->AddAnimation(AnimationType::atPosition,
                        MakeLinearAnimation(KS50::TVec3(0, 0, 0), KS50::TVec3(0, -20, 0), sequencer));
    sequencer->Start();
    popups.push_back(popup);
}

// Removes finished popups and keeps those still fading. A popup without a fade is removed as well,
// since nothing would ever report its end.
void JBSurface::ClearScorePopups() {
    for (std::list<VisualItemSet*>::iterator it = popups.begin(); it != popups.end();) {
        const boost::shared_ptr<Sequencer> fade = (*it)->GetAnimationSequencer(AnimationType::atTransparency);
        if (!fade || fade->IsFinished()) {
            GetVisualItemManager()->DeleteSet(*it);
            it = popups.erase(it);
        } else {
            ++it;
        }
    }
}

// The list also holds jewels that dropped out or were swept off the board. Entries may be null and
// are skipped.
void JBSurface::ClearExplosions() {
    for (std::list<VisualItemSet*>::reverse_iterator it = explosions.rbegin(); it != explosions.rend(); ++it)
        if (*it) GetVisualItemManager()->DeleteSet(*it);
    explosions.clear();
}

// For a time group the bonus counts per jewel: 4 jewels with a bonus of 2000 add 8000 ms. The type
// is read from the first cell of the group.
void JBSurface::ApplySpecialPower(uint32_t power) {
    if (power == JewelRules::kGold) {
        CollectCoins();
    } else if (power == JewelRules::kTime && !rules.group.empty()) {
        const uint32_t type = rules.At(rules.group.front()).jewel;
        if (type < jewelTypes.size()) AddBoardTime(uint32_t(rules.group.size()) * jewelTypes[type]->bonus);
    }
}

void JBSurface::CollectCoins() {
    for (const BoardCell& at : rules.group) {
        BoardJewel* jewel = board[at.row][at.column].jewel.get();
        if (!jewel || !jewel->set) continue;
        // Forced, so a jewel still in motion is fixed where it is now and the coin starts from the
        // visible place.
        SettleJewel(jewel->set, true);
        if (Image* image = jewel->set->GetImage()) coinQueue.push_back(image->GetPosition(false));
    }
    // Coins leave from top to bottom, and from left to right within a row.
    coinQueue.sort([](const TVec2& a, const TVec2& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    // If coins of an earlier group are still leaving, the new ones just join the queue; a restart
    // would delay the coin that is due.
    if (coinSequencer && !coinSequencer->IsRunning()) coinSequencer->Start();
    QueueIn("SpecialAdded()", 1550, "hud");
}

// Releases one coin and restarts the beat while others wait, so three coins leave 100 ms apart.
void JBSurface::SpawnNextCoin(Sequencer::Ptr) {
    if (coinQueue.empty()) return;
    const TVec2 at = coinQueue.front();
    coinQueue.pop_front();
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->SpawnParticles(at.x, at.y, ContainerSurfaceType::kHud, "particles/rotating_coin.lua", 1500,
                               1500);
    if (!coinQueue.empty()) coinSequencer->Start();
}

void JBSurface::AddBoardTime(uint32_t milliseconds) {
    HudLink& hud = FindHud();
    const int32_t remaining = hud.GetCountdown();
    // A countdown at zero has run out and is not revived by extra time; the timer flashes all the
    // same.
    if (remaining != 0) hud.SetCountdown(remaining + int32_t(milliseconds));
    AnimationRegistry::GetInstance().StartAnimation("FlashTimer");
}

// ---------------------------------------------------------- shared with the fall

void JBSurface::AnimateMove(const KS50::TVec2& offset, uint32_t milliseconds, VisualItemSet* set,
                            bool first) {
    if (!set) return;
    const Sequencer::Ptr sequencer = MakeBasicSequencer(milliseconds, 0, true, false);
    KS50::TMersenneTwister random;
    random.Seed(NextSeed());
    const TVec2 end = set->GetCenter() + offset;
    // The end point is written into the statement now, so the dust can be spawned later without
    // the jewel's set still existing.
    const str dust =
        str::sprintf("SpawnParticles( %f, %f,1, 'particles/jewel_dust.lua', 500, 500)", end.x, end.y);
    // Gives a whole number from 0 to k - 1.
    const auto draw = [&random](uint32_t k) { return uint32_t(random.NextReal53() * k); };
    if (std::fabs(offset.y) > float(kCellSize)) {
        // A drop of more than one cell gathers speed: for 200 in 400 ms the jewel is at 50 after
        // 200 ms, at 100 after 300 ms and at 200 after 400 ms.
        const KeyedAnimation::Key keys[] = {
            KeyAt(0, 0, 0), KeyAt(milliseconds / 2, offset.x / 4, offset.y / 4),
            KeyAt(3 * milliseconds / 4, offset.x / 2, offset.y / 2), KeyAt(milliseconds, offset.x, offset.y)};
        set->AddAnimation(AnimationType::atPosition, MakeKeyedAnimation(keys, 4, sequencer, str()));
        // The jewel flagged as first raises dust for sure, others about once in 60. The extra 30
        // to 119 ms keeps neighbouring columns from puffing together.
        if (first || draw(60) == 0) QueueIn(dust, milliseconds + draw(90) + 30, str());
    } else {
        const KeyedAnimation::Key keys[] = {KeyAt(0, 0, 0), KeyAt(milliseconds, offset.x, offset.y)};
        set->AddAnimation(AnimationType::atPosition, MakeKeyedAnimation(keys, 2, sequencer, str()));
        // Short moves raise dust only for the first jewel and only when it goes straight down, not
        // on a sideways swap.
        if (first && offset.x == 0) Queue(dust, milliseconds + draw(90) + 30);
    }
    sequencer->Start();
}

// Turns the offset an animation has reached into the set's real position and removes the
// animation, so the next move can start from there. Without force a move that is still running is
// left alone.
void JBSurface::SettleJewel(VisualItemSet* set, bool force) {
    if (!set) return;
    const std::list<KeyedAnimation::Ptr> moves = set->GetAnimations(AnimationType::atPosition);
    if (moves.empty()) return;
    const Sequencer::Ptr sequencer = moves.front()->GetSequencer();
    if (!force && sequencer && !sequencer->IsFinished()) return;
    // The offset must be read before the animation goes. The plain offset is zeroed afterwards, or
    // the distance would count twice.
    const TVec2 offset = set->GetPositionAnimationOffset();
    Image* image = set->GetImage();
    const TVec2 at = (image ? image->GetPosition(true) : set->GetCenter()) + offset;
    for (const KeyedAnimation::Ptr& move : moves) move->SetStop(true);
    set->RemoveAnimations(AnimationType::atPosition);
    set->SetOffset(TVec2(0, 0));
    set->SetPosition(at);
}

// Only finished moves are folded in; jewels still falling keep their animation.
void JBSurface::SettleAllJewels() {
    for (auto& row : board)
        for (BoardSet& cell : row)
            if (cell.jewel) SettleJewel(cell.jewel->set, false);
}

// ---------------------------------------------------------- fall and refill

bool JBSurface::Fall(bool testOnly) {
    if (testOnly) {
        // The question is put to a copy, because the rules' fall changes the grid and here no
        // pictures would follow.
        JewelRules probe = rules;
        return !probe.Fall(true).empty();
    }
    // Jewels that leave through the bottom go first, which opens the places the others then fall
    // into.
    DropOutBottomJewels();
    // The rules move the jewels in their grid; the sets follow.
    const std::vector<JewelFall> falls = rules.Fall(false);
    for (const JewelFall& fall : falls) MoveJewel(fall.from, fall.to, fall.first);
    // The places freed at the top are refilled at once. AddNewJewels also queues the next check,
    // which keeps the cycle going.
    AddNewJewels(false);
    return !falls.empty();
}

// Only the picture record is exchanged here; calling SwapJewels would move the jewel a second time
// in the rules.
void JBSurface::MoveJewel(const BoardCell& from, const BoardCell& to, bool first) {
    // The grid has moved the jewel and its mark already.
    std::swap(board[to.row][to.column].jewel, board[from.row][from.column].jewel);
    BoardJewel* jewel = board[to.row][to.column].jewel.get();
    if (!jewel || !jewel->set) return;
    SettleJewel(jewel->set, false);
    // Longer falls take only slightly longer: three rows give 3 x 5 + 200 = 215 ms.
    const uint32_t steps = uint32_t(std::abs(to.column - from.column) + std::abs(to.row - from.row));
    AnimateMove(CellCenter(to) - CellCenter(from), steps * 5 + 200, jewel->set, first);
}

void JBSurface::DropOutBottomJewels() {
    for (const BoardCell& cell : rules.FindDropOuts()) DropOutJewel(cell.row, cell.column);
}

void JBSurface::DropOutJewel(int32_t row, int32_t column) {
    BoardSet& cell = board[row][column];
    if (!cell.jewel) return;
    // The type is copied now, because ForgetJewel below frees the record it comes from.
    const uint32_t type = cell.jewel->type;
    if (VisualItemSet* set = cell.jewel->set) {
        AnimateMove(TVec2(0, 800), 1000, set, false);
        // The set passes to the explosions list, and ClearExplosions deletes it once it has left
        // the screen or the board restarts.
        explosions.push_back(set);
    }
    // The count of jewels of this type on the board is lowered, but not below zero, so the type
    // may be drawn again within its limit.
    if (type < rules.types.size() && rules.types[type].count > 0) --rules.types[type].count;
    cell.ForgetJewel();
    const uint32_t power = type < rules.types.size() ? rules.types[type].power : 0;
    if (power == JewelRules::kGold) PlaySound("jb_gold_fall");
    if (power == JewelRules::kFire) PlaySound("jb_fire_fall");
    if (power == JewelRules::kWhitePearl) PlaySound("jb_wpearl_exploded");
}

// Queues the missing jewels column by column. If there are none the board is at rest, and this is
// where it is decided whether the game is won, out of time, has another group to resolve or goes
// back to the player.
void JBSurface::AddNewJewels(bool initial) {
    if (state == kAbandoned || state == kWon) return;
    uint32_t longest = 0;
    for (int32_t c = rules.Columns() - 1; c >= 0; --c)
        longest = std::max(longest, QueueColumnFill(c, initial ? c : 1, initial));
    // Spreads one sound per row evenly over the opening fill: with a longest delay of 1200 ms and
    // 6 rows they come at 0, 200, 400 and so on up to 1000 ms.
    if (initial && rules.Rows() > 0) {
        for (int32_t i = 0; i < rules.Rows(); ++i)
            QueueIn("PlayActionSound('jb_startfall',1)", uint32_t(i) * longest / uint32_t(rules.Rows()),
                    "hud");
    }
    // The last jewel is added after the longest delay and falls for 200 ms, so the sound at +300
    // ms and the check at +400 ms both find it landed.
    if (longest > 0) {
        Queue("CheckForResults()", longest + 400);
        Queue("JewelsFallenSound(false)", longest + 300);
        return;
    }
    if (state != kFilling && !CheckAndFinish(false)) {
        // A time-out that came while jewels were moving is carried out now, before the player
        // could make another move.
        if (RunPendingTimeUp()) return;
        if (!rules.marked.empty()) {
            // Marked cells are tried first. Without a match there, control goes back to the
            // player.
            if (!CheckMarkedCells() && state != kFilling) StartPlayerInput();
            return;
        }
        if (rules.FindLargestGroup()) {
            // The search was only a question; CheckForResults looks for the group again itself.
            rules.group.clear();
            Queue("CheckForResults()", 400);
        } else {
            StartPlayerInput();
        }
    }
    if (IsActive()) {
        SettleAllJewels();
        ShowBoardTips();
    }
}

// Each jewel becomes a delayed AddSingleJewel statement. The result is the delay of the last step,
// or 0 for a column with nothing to fill.
uint32_t JBSurface::QueueColumnFill(int32_t column, int32_t index, bool initial) {
    uint32_t last = 0;
    for (const FillStep& step : rules.QueueColumnFill(column, index, initial)) {
        Queue(str::sprintf("AddSingleJewel(%i,%i,%s)", step.cell.row, step.cell.column,
                           step.first ? "true" : "false"),
              step.delay);
        last = step.delay;
    }
    return last;
}

void JBSurface::AddSingleJewel(int32_t row, int32_t column, bool first) {
    const BoardCell at{row, column};
    const TVec2 center = CellCenter(at);
    KS50::TMersenneTwister random;
    random.Seed(NextSeed());
    // A whole number from -40 to 40, which scatters the starting heights so that a row does not
    // drop as one rigid line.
    const float r = float(int32_t(random.NextReal53() * 81) - 40);
    // Goes in as the type to avoid, with -1 for none, and comes back as the type chosen.
    int32_t type = -1;
    VisualItemSet* set = CreateJewel(type, at, false);
    BoardSet& cell = board[row][column];
    cell.PlaceJewel(set, uint32_t(type));
    if (!set) return;
    // Under a cover the jewel simply appears in its place, because a fall through ice or rock
    // would be seen.
    if (cell.Cell().iced || cell.Cell().buried) {
        set->SetPosition(center);
        return;
    }
    set->SetPosition(TVec2(center.x, r - 45));
    // For a centre at y = 300 and r = 10 the jewel starts at -35 and falls 335, which ends exactly
    // at 300.
    const float distance = std::max(0.0f, 45 + center.y - r);
    AnimateMove(TVec2(0, float(int32_t(distance))), 200, set, first);
}

// The type argument is both input, the type to avoid, and output, the type chosen. During the
// opening fill the choice avoids ready-made matches and ignores the type to avoid.
VisualItemSet* JBSurface::CreateJewel(int32_t& type, const BoardCell& cell, bool noSpecials) {
    const uint32_t picked =
        noMatchFill ? PickUnmatchedType(cell.row, cell.column) : PickRandomJewel(!noSpecials, type);
    type = int32_t(picked);
    // The count goes up here for each new jewel, so whoever removes one by other means has to
    // lower it, as DropOutJewel and RerollMarkedCells do.
    if (picked < rules.types.size()) ++rules.types[picked].count;
    // Remembered for the next random pick, which takes the previous type into account.
    lastType = type;
    return CloneJewel(picked);
}

uint32_t JBSurface::PickRandomJewel(bool allowSpecials, int32_t excluded) {
    KS50::TMersenneTwister random;
    random.Seed(NextSeed());
    return rules.PickRandomJewel(allowSpecials, excluded, lastType, random);
}

uint32_t JBSurface::PickUnmatchedType(int32_t row, int32_t column) {
    KS50::TMersenneTwister random;
    random.Seed(NextSeed());
    return rules.PickUnmatchedType(row, column, random);
}

// Replaces the jewels of the marked cells by ordinary ones, at most once until StartPlayerInput
// resets the flag. Without it each pass of CheckForResults would change them again.
void JBSurface::RerollMarkedCells() {
    if (rerolled) return;
    rerolled = true;
    VisualItemManager& manager = *GetVisualItemManager();
    for (const BoardCell& at : rules.marked) {
        BoardSet& cell = board[at.row][at.column];
        // The old type is passed to CreateJewel as the one to avoid, so it is read before the
        // jewel is deleted.
        int32_t type = int32_t(cell.JewelType());
        if (cell.jewel && type < int32_t(rules.types.size()) && rules.types[type].count > 0)
            --rules.types[type].count;
        cell.DeleteJewel(manager);
        VisualItemSet* set = CreateJewel(type, at, true);
        if (!set) continue;
        set->SetPosition(CellCenter(at));
        cell.PlaceJewel(set, uint32_t(type));
        if (VisualItem* item = set->GetItem(0)) item->SetParticles("particles/prismatic_sparkling.lua", 0, 0);
    }
}

// Looks for a match at each marked cell. The first one found becomes the swap origin, so that
// CheckForResults resolves it as if the player had swapped there.
bool JBSurface::CheckMarkedCells() {
    if (state == kAbandoned || state == kPlaying || state == kWon) return false;
    rules.group.clear();
    for (const BoardCell& at : rules.marked) {
        if (rules.FindMatchesAt(at.row, at.column, true, false)) {
            rules.swapOrigin = at;
            CheckForResults();
            return true;
        }
    }
    rules.group.clear();
    return false;
}

// ------------------------------------------------------------------- hints

void JBSurface::StartHintTimer(bool shortDelay) {
    // The sequencer is made once. The first call fixes its length at 4000 or 7000 ms, and later
    // calls just start it again.
    if (!hintTimer) {
        hintTimer = MakeBasicSequencer(shortDelay ? 4000 : 7000, 0, true, false);
        Subscribe(hintTimer->GetEndEvent(), new SequencerHandler(this, &JBSurface::OnHintTimerEnded));
    }
    hintTimer->Start();
}

void JBSurface::OnHintTimerEnded(Sequencer::Ptr) { ShowHint(); }

HintMove JBSurface::FindAnyMove() {
    KS50::TMersenneTwister random;
    random.Seed(NextSeed());
    return rules.FindAnyMove(random, FreeSwapArmed());
}

// Shows a possible move by letting its two jewels shine, then starts the timer for the next hint.
// Outside play it does nothing, so a timer that ends during a fall has no effect.
void JBSurface::ShowHint() {
    if (state != kPlaying) return;
    ScriptHelper* helper = ScriptHelper::Current();
    const bool oracle = name == "jb_oracle";
    HintMove move;
    // On this board the first hint is repeated until points are scored, so the tooltip does not
    // jump to another jewel.
    if (oracle && storedHint.second.IsSet() && boardPoints == 0 && helper &&
        helper->GetLOState("jb_oracle_swap") == kItemDone) {
        move = storedHint;
    } else {
        move = FindAnyMove();
    }
    const auto shine = [this](const BoardCell& at) {
        BoardJewel* jewel = board[at.row][at.column].jewel.get();
        const KeyedAnimation::Ptr animation =
            jewel ? FindSetAnimation(jewel->set, "shine") : KeyedAnimation::Ptr();
        // A jewel without a shine is passed over, and one already shining is not restarted.
        if (!animation || !animation->GetSequencer() || animation->GetSequencer()->IsRunning()) return;
        animation->GetSequencer()->SetLoopLimit(2);
        animation->GetSequencer()->Start();
    };
    if (move.first.IsSet()) {
        shine(move.first);
        if (oracle) FindHud().ShowTooltipAt(CellCenter(move.first), "JbOracleSwap");
    }
    // No second cell means the rules found no swap at all.
    if (!move.second.IsSet()) {
        OnNoMovesLeft();
        return;
    }
    shine(move.second);
    PlaySound("jb_hint");
    storedHint = move;
    StartHintTimer(false);
}

// Having no move left is not yet a loss: any bonus in stock can still help, so one is made to
// blink and play goes on. Only with no bonus left does the state change to lost and the dialog
// open.
void JBSurface::OnNoMovesLeft() {
    if (state == kWon || won) return;
    PlaySound("jb_zeroswaps");
    if (GameState::Exists()) {
        const std::vector<int32_t>& counts = GameState::Instance().GetBonusCounts();
        // This is the order of preference. The counts are stored from zero, so bonus 6 is
        // counts[5], and a shorter list is tolerated.
        for (const uint32_t bonus : {6u, 1u, 2u, 3u, 4u, 5u}) {
            if (bonus <= counts.size() && counts[bonus - 1] >= 1) {
                // Without the bonus's button the player is not shown which
                // one; the board stays in play all the same.
                BlinkBonus(bonus);
                return;
            }
        }
    }
    state = kLost;
    ScriptHelper* helper = ScriptHelper::Current();
    const str attemptItem = name + "_attempt";
    const uint32_t attempt = helper ? helper->GetLOState(attemptItem) : 0;
    const bool lastAttempt = attempt == kLastAttempt;
    // Kept for OnLostNo, because the item's state may have changed by the time the player answers.
    lostOnLastAttempt = lastAttempt;
    lostContent->SetTitle(Localize("chapter_tally@dlc@jewel_board"));
    lostContent->SetText(Localize(lastAttempt ? "jewel_board@dlc@last_attempt" : "jewel_board@dlc@no_turn"));
    lostContent->yesHandler.reset(new SimpleHandler<JBSurface>(this, &JBSurface::OnLostYes));
    lostContent->noHandler.reset(new SimpleHandler<JBSurface>(this, &JBSurface::OnLostNo));
    GameWindow* window = GetGameWindow();
    const boost::shared_ptr<DialogueSurface> dialogue =
        window ? window->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true)
               : boost::shared_ptr<DialogueSurface>();
    if (dialogue) {
        dialogue->ShowContent(lostContent.get());
        PlaySoundFromDatabase("dialog_in", false, 1.0f, 0, 100);
        window->GetContainer().PushActiveSurface(dialogue);
        // One subscription per showing, dropped when it fires or the board goes.
        StopWatchingLostDialog();
        if (TransitionBase* transition = dialogue->GetDisappearTransition()) {
            watchedDisappear = transition;
            watchedDialogue = dialogue;
            Subscribe(transition->GetFinishedEvent(),
                      new SimpleHandler<JBSurface>(this, &JBSurface::OnLostDialogGone));
        }
    }
    // Counts the losses up to the last attempt: at 4002 this stores 4003, and the next loss shows
    // the last-attempt text.
    if (!lastAttempt && helper) helper->SetLOState(attemptItem, attempt + 1);
}

void JBSurface::BlinkBonus(uint32_t bonus) {
    VisualItemSet* set = FindHud().GetJewelBoardBonusSet(bonus);
    if (!set) return;
    const Sequencer::Ptr sequencer = MakeBasicSequencer(2500, 0, true, false);
    KeyedAnimation::Key tint[5];
    const float colours[5][3] = {{1, 1, 1}, {1, 1, 0.5f}, {1, 0.5f, 1}, {0.5f, 1, 1}, {1, 1, 1}};
    for (int i = 0; i < 5; ++i) {
        tint[i] = KeyAt(uint32_t(i) * 500, colours[i][0], colours[i][1]);
        tint[i].z = colours[i][2];
    }
    KeyedAnimation::Key fade[9];
    // Nine keys 250 ms apart alternate between full and half strength. Key 8, at 2000 ms, is back
    // at full, as the tint is back at white, so the button is left looking normal.
    for (int i = 0; i < 9; ++i) fade[i] = KeyAt(uint32_t(i) * 250, i % 2 ? 0.5f : 1.0f);
    set->AddAnimation(AnimationType::atTint, MakeKeyedAnimation(tint, 5, sequencer, str()));
    set->AddAnimation(AnimationType::atTransparency, MakeKeyedAnimation(fade, 9, sequencer, str()));
    sequencer->Start();
    if (ScriptHelper* helper = ScriptHelper::Current()) {
        const TVec2 at = set->GetCenter();
        helper->SpawnParticles(at.x, at.y, ContainerSurfaceType::kHud, "particles/explosion.lua", 1500, 1500);
    }
    PlaySound("jb_jwin");
}

void JBSurface::OnLostYes() { OnTimeOut(); }

// After the last attempt, no means the puzzle is skipped. Before that a bonus board is left the
// way it was entered, and other boards lead to the map.
void JBSurface::OnLostNo() {
    if (lostOnLastAttempt) {
        SolveAndSkip();
    } else if (NameContains(name, "bonus")) {
        LeaveBoard();
    } else {
        GoToMap();
    }
}

// Stops watching before it resumes, so the next showing of the dialog starts with a clean
// subscription.
void JBSurface::OnLostDialogGone() {
    StopWatchingLostDialog();
    ResumeBoard();
}

void JBSurface::StopWatchingLostDialog() {
    // Both fields are emptied before anything else, so calling this twice is harmless. The raw
    // transition pointer is used only if the dialog can still be locked, since it does not outlive
    // its owner.
    TransitionBase* transition = watchedDisappear;
    watchedDisappear = nullptr;
    const BasicSurface::Ptr dialogue = watchedDialogue.lock();
    watchedDialogue.reset();
    // The layer owns its transitions: they went with it.
    if (transition && dialogue)
        Unsubscribe(transition->GetFinishedEvent(), new SimpleHandler<JBSurface>(this, nullptr));
}

// -------------------------------------------------------------------- flow

void JBSurface::QueueParticles(const char* file, uint32_t delay) {
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->DelaySpawnParticles(kMessageX, kMessageY, ContainerSurfaceType::kScene, file, 2200, 2200,
                                    delay, str());
}

void JBSurface::SpawnMessage(const char* file, uint32_t duration) {
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->SpawnParticles(kMessageX, kMessageY, ContainerSurfaceType::kScene, file, duration, duration);
}

// Lays out the opening: the fill at 2000 ms, the "ready" message at 3000, "go" at 5000 and control
// for the player at 6000. It works only from the idle state, so a second call cannot queue the
// sequence twice.
void JBSurface::Start() {
    if (state != kIdle) return;
    QueueIn("StartJewelBoard();", 2000, str());
    QueueParticles(kReady, 3000);
    QueueIn("PlayActionSound('ready',1);", 3000, str());
    QueueParticles(kGo, 5000);
    QueueIn("PlayActionSound('go',1);", 5000, str());
    QueueIn("StartPlayerInput();", 6000, str());
    ShowUpgradesWindow();
    if (GameState::Exists()) GameState::Instance().SetActiveTimer(kBoardTimer);
    HudLink& hud = FindHud();
    hud.UpdateTimerText(GameState::Exists() ? GameState::Instance().GetTimer(kBoardTimer) : boardTimeMs);
    // The counter shows the full time but stands still until StartPlayerInput resumes it.
    hud.SetCounterPaused(true);
}

void JBSurface::ShowUpgradesWindow() {
    GameWindow* window = GetGameWindow();
    const boost::shared_ptr<DialogueSurface> dialogue = GetGameDialogue();
    if (window && dialogue) {
        dialogue->ShowContent(upgrades.get());
        upgrades->UpdatePurchaseButtons();
        upgrades->UpdateTexts();
        PlaySoundFromDatabase("dialog_in", false, 1.0f, 0, 100);
        window->GetContainer().PushActiveSurface(dialogue);
    }
    // "StartJewelBoard();" goes on from Shop.
    shopOpened = true;
    // The state is set even if no dialog could be shown, because StartJewelBoard must be able to
    // go on either way.
    state = kShop;
}

void JBSurface::UpdateTexts() { upgrades->UpdateTexts(); }

void JBSurface::UpdatePurchaseButtons() { upgrades->UpdatePurchaseButtons(); }

void JBSurface::StartJewelBoard() {
    // A board that is already filling, in play or won ignores the call, so a late queued statement
    // cannot fill it a second time.
    if (state == kFilling || state == kPlaying || state == kResolving || state == kWon) return;
    // Stays set while the queued jewels arrive one by one, and CheckForResults clears it when the
    // fill is done.
    noMatchFill = true;
    ClearExplosions();
    // The shape and the covers must be back before the fill is queued, as the rules decide by them
    // which cells receive a jewel.
    RestoreBoardShape();
    AddNewJewels(true);
    if (rules.hasCovers) RestoreObscurers();
    FindHud().PublishStatusText(Localize("hud@msg@jewelboard_started"));
    const uint32_t chapter = GameState::Exists() ? GameState::Instance().GetChapter() : 0;
    // A player who has not yet scored in the first chapter gets the earlier hint.
    StartHintTimer(chapter == 1 && boardPoints == 0);
    state = kFilling;
}

// Hands the board to the player, unless a time-out is waiting, which then takes the turn away
// instead. The clock and the hint timer go on, and the marked cells may be changed once more in
// the coming turn.
void JBSurface::StartPlayerInput() {
    if (RunPendingTimeUp()) return;
    state = kPlaying;
    if (GameState::Exists() && GameState::Instance().GetActiveTimer() != kBoardTimer)
        GameState::Instance().SetActiveTimer(kBoardTimer);
    UnblockInput();
    FindHud().ResumeCounter();
    if (hintTimer) hintTimer->Resume();
    rerolled = false;
}

// Hides the jewels as well as stopping both clocks, so a paused board cannot be studied for free.
void JBSurface::PauseBoard() {
    if (state != kPlaying && state != kResolving) return;
    boardPaused = true;
    for (auto& row : board)
        for (BoardSet& cell : row) cell.HideJewel();
    FindHud().SetCounterPaused(true);
    if (hintTimer) hintTimer->Pause();
}

// Undoes PauseBoard and only that; without a pause before it, the jewels would fade in for no
// reason.
void JBSurface::ResumeBoard() {
    if ((state != kPlaying && state != kResolving) || !boardPaused) return;
    boardPaused = false;
    for (auto& row : board)
        for (BoardSet& cell : row) cell.ShowJewel();
    FindHud().ResumeCounter();
    if (hintTimer) hintTimer->Resume();
}

// Brings the HUD into its jewel-board form and ends a pause. An armed bonus is handed back, since
// the arming belongs to the visit before.
void JBSurface::Activate() {
    MiniGameSurface::Activate();
    HudLink& hud = FindHud();
    hud.CancelJewelBoardBonus(true);
    hud.ShowJewelBoardBonuses(true);
    if (hud.GetHudMode() != 2) {
        hud.SetHudMode(2);
        hud.ApplyHudMode();
    }
    ResumeBoard();
    if (!won) {
        if (GameState::Exists()) GameState::Instance().SetActiveTimer(kBoardTimer);
        hud.SetCounterPaused(true);
    }
    // The clock runs on only if the opening fill is over and the shop has been passed; before that
    // StartPlayerInput starts it.
    if (!noMatchFill && shopOpened && state != kShop && state != kAbandoned) hud.ResumeCounter();
}

// Leaves no timer active and no bonus armed, so nothing of this board goes on while another
// surface is shown.
void JBSurface::Deactivate() {
    MiniGameSurface::Deactivate();
    FindHud().CancelJewelBoardBonus(true);
    if (GameState::Exists()) GameState::Instance().SetActiveTimer(0);
    PauseBoard();
}

bool JBSurface::RunPendingTimeUp() {
    if (!timeUpPending) return false;
    // Changing the state first is essential: TimeUp puts itself off while the board is resolving,
    // which would leave the time-out pending.
    state = kAbandoned;
    TimeUp();
    return true;
}

// A time-out in the middle of a resolving pass is only noted, and RunPendingTimeUp calls this
// again when the board is at rest.
void JBSurface::TimeUp() {
    timeUpPending = true;
    // The clock stands at zero until the time-out has run. The HUD does not
    // write back a timer that ran out, so the board's next activation would
    // otherwise bring back the time stored before.
    if (GameState::Exists()) GameState::Instance().SetTimer(kBoardTimer, 0);
    if (state == kResolving) return;
    ++attempts;
    // The third time-out offers to skip the board, unless the game has been completed before.
    if (attempts > 2 && !(GameState::Exists() && GameState::Instance().IsGameComplete())) {
        OfferSkip();
        return;
    }
    state = kResolving;
    MiniGameSurface::TimeUp();
    if (GameState::Exists()) {
        // Each time-out adds a minute: with a board time of 600000 ms, the second gives 2 x 60000
        // + 600000 = 720000 ms.
        GameState::Instance().SetTimer(kBoardTimer, attempts * kOneMinute + boardTimeMs);
        GameState::Instance().SetActiveTimer(0);
    }
    SpawnMessage("particles/message_time.lua", 2200);
    PlaySound("jb_timesup");
    timeUpPending = false;
}

void JBSurface::OfferSkip() {
    BasicWindow* window = GetActiveWindow();
    if (!window) return;
    const boost::shared_ptr<DialogueSurface> dialogue =
        window->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
    if (!dialogue) return;
    dialogue->ShowContent(skipContent.get());
    // Without the close button the player has to choose one of the answers.
    dialogue->SetCloseButtonVisible(false);
    window->GetContainer().PushActiveSurface(dialogue);
}

// Starts the board anew. AbandonBoard clears the old jewels by 2200 ms, the shop follows at 3100,
// the fill at 4000 and control at 7000. The order of these delays has to be kept, or new jewels
// would be swept away with the old.
void JBSurface::OnTimeOut() {
    AbandonBoard();
    QueueIn("ShowUpgradesWindow();", 3100, str());
    QueueIn("StartJewelBoard();", 4000, str());
    QueueParticles(kReady, 4000);
    QueueIn("PlayActionSound('ready',1);", 4000, str());
    QueueParticles(kGo, 6000);
    QueueIn("PlayActionSound('go',1);", 6000, str());
    QueueIn("StartPlayerInput();", 7000, str());
    if (GameState::Exists()) GameState::Instance().SetTimer(kBoardTimer, boardTimeMs);
    // The new board's first pick should not be influenced by the last jewel of the old one.
    lastType = -1;
}

// Takes the attempt back: jewels, covers, marks and the points earned. The state is abandoned
// while this runs, which turns away a second call, and idle at the end, which lets StartJewelBoard
// begin again.
void JBSurface::AbandonBoard() {
    if (state == kAbandoned) return;
    state = kAbandoned;
    if (GameState::Exists()) GameState::Instance().SetActiveTimer(0);
    BlockInput();
    bool holdsJewels = false;
    for (const auto& row : board)
        for (const BoardSet& cell : row) holdsJewels = holdsJewels || cell.jewel;
    if (holdsJewels) Queue("ClearBoard();", 200);
    // Queued well after ClearBoard, so that the jewels can be seen leaving first. It also gives
    // back the input blocked above, so it must be queued even for an empty board.
    Queue("ClearJewels();", 2200);
    if (rules.hasCovers) RemoveObscurers();
    rules.marked.clear();
    abandoned = true;
    if (GameState::Exists()) GameState::Instance().SubtractScore(boardPoints, 1);
    boardPoints = 0;
    FindHud().UpdateScoreCounter();
    Select(-1, -1);
    state = kIdle;
}

// A won board keeps its points and only loses its gold tiles.
void JBSurface::GiveUpBoard() {
    if (state != kWon) AbandonBoard();
    ClearGoldTiles();
}

void JBSurface::ClearJewels() {
    // While this is set OnMouseMove returns at once, so it cannot pick up a jewel that is being
    // deleted.
    clearing = true;
    DeleteAllJewels();
    // The board is empty now, so the limits per type start counting from zero.
    for (JewelKind& type : rules.types) type.count = 0;
    clearing = false;
    UnblockInput();
}

void JBSurface::AskExit(const boost::shared_ptr<SimpleSubscriber>& handler) {
    BasicWindow* window = GetActiveWindow();
    if (!window) return;
    const boost::shared_ptr<DialogueSurface> dialogue =
        window->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
    if (!dialogue) return;
    // The caller decides what a yes does; it is set before the content is shown.
    exitContent->yesHandler = handler;
    dialogue->ShowContent(exitContent.get());
    dialogue->SetCloseButtonVisible(false);
    window->GetContainer().PushActiveSurface(dialogue);
}

// The board is won when each cell of kind 2 is gold; gaps and cells outside do not count. A skip
// leaves out that test and gets the same ending and the same points.
bool JBSurface::CheckAndFinish(bool skipped) {
    MiniGameSurface::CheckAndFinish(skipped);
    if (!skipped) {
        for (const auto& row : rules.cells)
            for (const JewelCell& cell : row)
                if (cell.kind == 2 && !cell.gold) return false;
    }
    PlaySound("jb_win");
    state = kWon;
    if (hintTimer) hintTimer->Pause();
    won = true;
    HudLink& hud = FindHud();
    // A negative countdown is raised to 0 before it becomes unsigned, since it would otherwise
    // turn into a huge bonus.
    const uint32_t remaining = uint32_t(std::max(0, hud.GetCountdown()));
    if (GameState::Exists()) GameState::Instance().SetActiveTimer(0);
    // 1000 points plus one for each full second left: 95400 ms give 1095.
    AddScore(int32_t(remaining / 1000 + 1000));
    BlockInput();
    SpawnMessage("particles/message_jewelboardcompleted.lua", 12000);
    // The closing steps follow one another: jewels leave from 2200 ms, the rest is deleted at
    // 4200, and the surface is left at 5300, after the board is empty.
    Queue("ClearBoard();", 2200);
    Queue("ClearJewels();", 4200);
    if (ScriptHelper* helper = ScriptHelper::Current()) helper->SetLOState(name + "_minigame", kItemDone);
    hud.SetButtonsBlocked(true);
    if (cutscene.byteLength() != 0) {
        QueueIn("PrecacheAndSwitchTo(" + QuoteLuaString(cutscene) + ");", 5300, "hud");
    } else {
        QueueLeaveBack();
    }
    return true;
}

void JBSurface::QueueLeaveBack() {
    KS50::LogLine(str::sprintf("LEAVING BACK FROM JB: %s", name.c_str()).c_str());
    QueueIn("LeaveBackFrom(" + QuoteLuaString(name) + ");", 5300, "hud");
}

void JBSurface::LeaveBoard() {
    FindHud().SetButtonsBlocked(true);
    QueueLeaveBack();
}

void JBSurface::GoToMap() {
    if (PuzzleLogicalSequence* flow = PuzzleLogicalSequence::GetInstance())
        flow->SwitchToScreen("map", nullptr, true, str());
}

// Goes through the types first and the cells second, so with several types of one power the
// earlier type wins, wherever its jewel lies.
BoardCell JBSurface::FindJewelOfPower(uint32_t power) const {
    for (size_t type = 0; type < rules.types.size(); ++type) {
        if (rules.types[type].power != power) continue;
        for (int32_t r = 0; r < rules.Rows(); ++r)
            for (int32_t c = 0; c < rules.Columns(); ++c)
                if (rules.At(r, c).jewel == type) return {r, c};
    }
    return BoardCell();
}

// Each of these chapters has one board with a tip of its own, shown only while its item stands in
// the listed state. Once the game is complete no tips appear.
void JBSurface::ShowBoardTips() {
    if (state != kPlaying || !GameState::Exists() || GameState::Instance().IsGameComplete()) return;
    ScriptHelper* helper = ScriptHelper::Current();
    if (!helper) return;
    const auto first = [this](const std::function<bool(const JewelCell&)>& test) {
        // Searches row by row from the top left and answers an unset cell if nothing fits, which
        // both ways of showing a tip ignore.
        for (int32_t r = 0; r < rules.Rows(); ++r)
            for (int32_t c = 0; c < rules.Columns(); ++c)
                if (test(rules.At(r, c))) return BoardCell{r, c};
        return BoardCell();
    };
    const auto showTip = [this](const BoardCell& at, const char* tip) {
        if (at.IsSet()) FindHud().ShowTooltipAt(CellCenter(at), tip);
    };
    const auto item = [helper](const char* name) { return helper->GetLOState(name); };
    switch (GameState::Instance().GetChapter()) {
        case 1:
            if (name == "jb_oracle" && item("jb_oracle_ctrl") == 4001 && item("jb_oracle_swap") == kItemDone)
                ShowGuide("JbOracleCtrl");
            break;
        case 2:
            if (name == "jb_underground_river" && item("jb_underground_river_coin") == 4001)
                showTip(FindJewelOfPower(JewelRules::kGold), "JbUndergroundRiverCoin");
            break;
        case 3:
            if (name == "jb_treasury" && item("jb_treasury_burried") == 4001)
                QueueTip(first([](const JewelCell& cell) { return cell.buried; }), "JbTreasuryBurried");
            break;
        case 4:
            if (name == "jb_courtyard" && item("jb_courtyard_empty_box") == 4001)
                QueueTip(first([](const JewelCell& cell) { return JewelRules::IsEmptySlot(cell); }),
                         "JbCourtyardEmptyBox");
            break;
        case 5:
            if (name == "jb_gardenterrace" && item("jb_gardenterrace_time_jewel") == 4001)
                showTip(FindJewelOfPower(JewelRules::kTime), "JbGardenTerraceTimeJewel");
            break;
        case 6:
            if (name == "jb_gardenterrace_two" && item("jb_gardenterrace_two_frozen") == 4001)
                QueueTip(first([](const JewelCell& cell) { return cell.iced; }), "JbGardenTerraceTwoFrozen");
            break;
        case 7:
            if (name == "jb_ancientcity" && item("jb_ancientcity_beetle_jewel") == 4001)
                showTip(FindJewelOfPower(JewelRules::kBeetle), "JbAncientCityBeetleJewel");
            break;
        default:
            break;
    }
}

void JBSurface::QueueTip(const BoardCell& at, const char* tip) {
    if (!at.IsSet()) return;
    const TVec2 center = CellCenter(at);
    QueueIn(str::getFormatted("ShowTooltipAt( %f, %f, '%s')", center.x, center.y, str(tip)), 500, str());
}

// Sweeps the board from the bottom up and from left to right. With 8 rows, the first jewel of the
// bottom row goes after 0 + 1 x 100 + 200 = 300 ms and the first of the top row after 1000 ms.
void JBSurface::ClearBoard() {
    if (rules.Rows() == 0) return;
    for (int32_t r = 0; r < rules.Rows(); ++r)
        for (int32_t c = 0; c < rules.Columns(); ++c)
            if (board[r][c].jewel)
                Queue(str::sprintf("RemoveSingleJewel(%i,%i)", r, c),
                      uint32_t(c * 20 + (rules.Rows() - r) * 100 + 200));
}

// The set moves to the explosions list and is deleted later with it. The type's count is not
// lowered here, because ClearJewels resets the counts after the sweep.
void JBSurface::RemoveSingleJewel(int32_t row, int32_t column) {
    BoardSet& cell = board[row][column];
    if (!cell.jewel) return;
    if (VisualItemSet* set = cell.jewel->set) {
        AnimateMove(TVec2(0, 650), 200, set, false);
        explosions.push_back(set);
    }
    cell.ForgetJewel();
}

// Makes the cell a gap and lets its tile fly up by 800. The cell's stored kind is kept, so
// RestoreShape can bring the tile back and remove this animation.
void JBSurface::RemoveGoldenTile(int32_t row, int32_t column) {
    BoardSet& cell = board[row][column];
    cell.MakeGap();
    if (!cell.picture) return;
    const Sequencer::Ptr sequencer = MakeBasicSequencer(200, 0, true, false);
    const KeyedAnimation::Key keys[] = {KeyAt(0, 0, 0), KeyAt(200, 0, -800)};
    cell.picture->AddAnimation(AnimationType::atPosition, MakeKeyedAnimation(keys, 2, sequencer, str()));
    sequencer->Start();
}

void JBSurface::JewelsFallenSound(bool mute) {
    if (!mute) PlaySound("jb_fall");
}

// ----------------------------------------------------------------- bonuses

void JBSurface::ApplySameTypeBonus(int32_t row, int32_t column) {
    // The group consists of the jewels of the clicked type, wherever they lie, and is resolved as
    // one match.
    rules.group = rules.SameTypeGroup(rules.At(row, column).jewel);
    ResolveGroup(true);
    state = kResolving;
    ClearHighlight();
    FindHud().CancelJewelBoardBonus(false);
}

// Uses the pattern the cursor has been showing, and moves on to the next one only after the group
// was built from it.
void JBSurface::ApplyPatternBonus(int32_t row, int32_t column) {
    rules.group = rules.PatternGroup(row, column, patternMode);
    state = kResolving;
    ResolveGroup(true);
    FindHud().CancelJewelBoardBonus(false);
    AdvancePatternMode();
    DisableBonusCursors();
}

void JBSurface::ApplyRowBonus(int32_t row) {
    // Cells of the row without a jewel have nothing to explode, so they are returned apart and
    // turn gold directly.
    JewelRules::CellList empty;
    rules.group = rules.RowGroup(row, empty);
    for (const BoardCell& at : empty) TurnGold(at);
    state = kResolving;
    ResolveGroup(true);
    FindHud().CancelJewelBoardBonus(false);
    if (highlightOn) ClearHighlight();
}

void JBSurface::ApplySingleTileBonus(int32_t row, int32_t column) {
    const BoardCell at{row, column};
    switch (rules.SingleTileOutcome(at)) {
        case JewelRules::kTileStays:
            // Nothing happened, so the function returns before the bonus is consumed and the
            // player can try another tile.
            return;
        case JewelRules::kTileTurnsGold:
            TurnGold(at);
            break;
        // Only an exploding jewel needs the fall. A tile that just turns gold leaves the board in
        // play.
        case JewelRules::kTileExplodes:
            rules.group = {at};
            ResolveGroup(true);
            state = kResolving;
            break;
    }
    HudLink& hud = FindHud();
    hud.CancelJewelBoardBonus(false);
    hud.UpdateSpecialsCounter();
}

// Marks one cell in each quarter, gives those cells new jewels and checks the board a second
// later. The answer true also covers a board that already has its full number of marks.
bool JBSurface::ApplyQuadrantBonus() {
    // Before play the fill would go on under the re-roll.
    if (state != kPlaying) return false;
    if (rules.marked.size() >= JewelRules::kMaxMarks) return true;
    for (const CellRect& rect : rules.QuadrantRects()) MarkRandomCell(rect);
    RerollMarkedCells();
    state = kResolving;
    Queue("CheckForResults();", 1000);
    return true;
}

void JBSurface::MarkRandomCell(const CellRect& rect) {
    KS50::TMersenneTwister random;
    random.Seed(NextSeed());
    rules.MarkRandomCell(rect, random);
}

void JBSurface::ShowUndergroundRiverNonGoldTip() {
    ScriptHelper* helper = ScriptHelper::Current();
    if (name != "jb_underground_river" || !helper ||
        helper->GetLOState("jb_underground_river_nongold") != 4001)
        return;
    // Points at the first tile from the top left that holds a jewel and is not gold yet.
    for (int32_t r = 0; r < rules.Rows(); ++r) {
        for (int32_t c = 0; c < rules.Columns(); ++c) {
            const JewelCell& cell = rules.At(r, c);
            if (cell.kind > 1 && cell.jewel != JewelRules::kNoJewel && !cell.gold) {
                QueueTip({r, c}, "JbUndergroundRiverNongold");
                return;
            }
        }
    }
}

void JBSurface::HighlightJewelType(VisualItemSet* set) {
    if (!set) return;
    if (rules.hasCovers) {
        // A cover's set has no jewel type to look for, so the highlight is left as it is.
        for (const std::unique_ptr<Jewel>& cover : obscurers)
            if (cover && cover->OwnsSet(set)) return;
    }
    // No type: a value that matches no jewel.
    uint32_t type = 1000;
    for (size_t i = 0; i < jewelTypes.size(); ++i) {
        const VisualItemSet* source = jewelTypes[i]->templateSet;
        // A copy's name contains the name of its template, which is how the type is recovered from
        // the picture alone.
        if (source && NameContains(set->GetName(), source->GetName().c_str())) {
            type = uint32_t(i);
            break;
        }
    }
    for (int32_t r = 0; r < rules.Rows(); ++r) {
        for (int32_t c = 0; c < rules.Columns(); ++c) {
            VisualItemSet* picture = board[r][c].picture;
            if (!picture) continue;
            const JewelCell& cell = rules.At(r, c);
            // Cells of other types are set back to white in the same pass, so a change of type
            // needs no separate clearing. Iced cells stay white.
            if (cell.jewel == type && !cell.iced) {
                picture->SetColor(1.0f, 0.4f, 0.4f, 0.1f);
            } else {
                picture->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            }
        }
    }
    highlightOn = true;
}

void JBSurface::HighlightRow(VisualItemSet* set) {
    if (!set) return;
    // The row is found by height: the first row whose first tile lies within 25 of the jewel is
    // taken, which leaves room for a jewel not quite at rest.
    const int32_t y = int32_t(set->GetCenter().y);
    for (int32_t r = 0; r < rules.Rows(); ++r) {
        const VisualItemSet* first = board[r][0].picture;
        if (!first || std::abs(int32_t(first->GetCenter().y) - y) > 25) continue;
        for (int32_t c = 0; c < rules.Columns(); ++c)
            if (board[r][c].picture && !rules.At(r, c).iced)
                board[r][c].picture->SetColor(1.0f, 0.4f, 0.4f, 0.1f);
        highlightOn = true;
        return;
    }
}

void JBSurface::ClearHighlight() {
    // The flag spares the pass over the whole board on mouse moves with nothing highlighted.
    if (!highlightOn) return;
    for (auto& row : board)
        for (BoardSet& cell : row)
            if (cell.picture) cell.picture->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    highlightOn = false;
}

void JBSurface::UpdateBonusCursor(const KS50::TPoint& point) {
    // The mode may have changed since the last move, so all cursors are switched off before one is
    // shown.
    DisableBonusCursors();
    const TVec2 at(float(point.x), float(point.y));
    VisualItemSet* cursor = GetBonusCursor(patternMode == 2 || patternMode == 3 ? patternMode : 1);
    if (!cursor) return;
    // The cursor of mode 2 is placed one cell further left than the pointer; the others sit right
    // on it.
    cursor->SetPosition(patternMode == 2 ? at + TVec2(-float(kCellSize), 0) : at);
    cursor->SetEnabled(true);
}

void JBSurface::DisableBonusCursors() {
    for (VisualItemSet* cursor : bonusCursors)
        if (cursor) cursor->SetEnabled(false);
}

}  // namespace lantern_works
