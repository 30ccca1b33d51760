#include "implementation/surfaces/minigame/JBSurface.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <lua.hpp>

#include "core/foundation/TClock.h"
#include "core/foundation/TMersenneTwister.h"
#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/core/LuaReaders.h"
#include "engine/core/Random.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/PausableClock.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameWindow.h"
#include "implementation/LwTextGraphic.h"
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

typedef ParametricHandler<JBSurface, Sequencer::Ptr> SequencerHandler;

uint32_t ClampedUnsigned(double value) {
    if (!(value > 0)) return 0;
    if (value >= double(kMaxUnsigned)) return kMaxUnsigned;
    return uint32_t(value);
}

bool NameContains(const str& text, const char* part) { return std::strstr(text.c_str(), part) != nullptr; }

// Names pasted into scripts and set names: letters, digits and "_" only.
void CheckJewelName(const str& name) {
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

JBSurface::JBSurface(const KS50::str& surfaceRoot) : MiniGameSurface(surfaceRoot) {}

JBSurface::~JBSurface() {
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
    surfaceTable.reset(new KS50::TLuaTable(*table));
    SetConfig(std::move(table));
    MiniGameSurface::Initialize();
    LoadConfig();
    UpdateBoardShape();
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
    scorePopup = manager.GetSet("BlockScoreGained", true);
    if (scorePopup) scorePopup->SetEnabled(false);

    globals.Install("UpdateBoardShape", [this](lua_State*) {
        UpdateBoardShape();
        return 0;
    });
    globals.Install("ClearExplosions", [this](lua_State*) {
        ClearExplosions();
        return 0;
    });
    globals.Install("ClearScorePopups", [this](lua_State*) {
        ClearScorePopups();
        return 0;
    });
    globals.Install("CheckForResults", [this](lua_State*) {
        CheckForResults();
        return 0;
    });

    FindHud().UpdateScoreCounter();
    FindHud().UpdateSpecialsCounter();

    coinSequencer = MakeBasicSequencer(100, 0, true, true);
    Subscribe(coinSequencer->GetEndEvent(), new SequencerHandler(this, &JBSurface::SpawnNextCoin));
    ComputeBoardRect();
}

void JBSurface::Update() {
    MiniGameSurface::Update();
    if (coinSequencer) coinSequencer->Update();
}

// ---------------------------------------------------------------- the model

void JBSurface::LoadConfig() {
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

void JBSurface::ReadBoardDefinition(KS50::TLuaTable& rowTable) {
    const int32_t row = int32_t(board.size());
    const uint32_t length = rowTable.GetLength();
    if (row > 0 && length != board[0].size())
        RaiseFatalError(str::sprintf("Board definition row %i has %u cells where the first has %u", row + 1,
                                     length, uint32_t(board[0].size())));
    rules.cells.emplace_back(length);
    board.emplace_back();
    for (uint32_t i = 1; i <= length; ++i) {
        board.back().emplace_back(&rules, row, int32_t(i - 1));
        BoardSet& cell = board.back().back();
        cell.SetValue(ClampedUnsigned(rowTable.GetNumber(double(i), 999999)));
        if (cell.Cell().iced || cell.Cell().buried) rules.hasCovers = true;
    }
    shading.emplace_back(length);
}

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
    if (id != 0 && id != 1) RaiseFatalError(str::sprintf("Obscurer 'jewel_id' must be 0 or 1, not %g", id));
    const str name = ReadString(entry, "jewel_name", str());
    CheckJewelName(name);
    obscurers[size_t(id)].reset(new Jewel(name, 1.0f, 0, 1000));
}

void JBSurface::CheckJewelTypes() {
    plainTypes.clear();
    for (size_t i = 0; i < jewelTypes.size(); ++i)
        if (jewelTypes[i]->power == JewelRules::kPlain) plainTypes.push_back(uint32_t(i));
    if (plainTypes.size() < 3)
        RaiseFatalError("Not enough non special jewels to generate the board. Need at least 3 types");
}

void JBSurface::LoadJewelItems(Jewel& jewel, bool selectable) {
    const str folder = "icons/jewels/jewels_" + jewel.name + "/";
    KS50::TScript* script = GetGameScript();
    // Kept at once: its sets go to the surface's manager, and the
    // destructor makes it forget them whatever happens below.
    std::unique_ptr<VisualItemManager>& own = typeManagers[jewel.name];
    own.reset(new VisualItemManager());
    if (script) {
        script->DoLuaString(("jewel_script = dofile(" + QuoteLuaString(folder + "items.lua") + ")").c_str());
        std::unique_ptr<KS50::TLuaTable> items(script->GetGlobalTable("jewel_script"));
        if (items) own->LoadItems(*items, folder + "images/", -1, false);
    }
    GetVisualItemManager()->AddSets(own->GetSetMap());
    jewel.templateSet = own->FindSetContaining(jewel.name, false);
    if (selectable) jewel.templateSet->SetSelectable(true);
    jewel.templateSet->SetEnabled(false);
}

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

VisualItemSet* JBSurface::GetCellSet(int32_t row, int32_t column) {
    return GetVisualItemManager()->GetSet(str::sprintf("%s_pr_blr%is%i", name.c_str(), row + 1, column + 1),
                                          true);
}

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
                image->SetPosition(item->GetCenter());
                item->SetImage(image);
            }
            board[r][c].AttachPicture(tile);
        }
    }
}

void JBSurface::UpdateCellShading(int32_t row, int32_t column) {
    Shading& entry = shading[row][column];
    entry = Shading();
    const uint32_t mask = rules.ShadingMask(row, column);
    if (mask == 0) return;
    entry.set = GetVisualItemManager()->GetSet(str::sprintf("%s_ef_sh%u", name.c_str(), mask), true);
    if (entry.set && board[row][column].picture) entry.position = board[row][column].picture->GetCenter();
}

void JBSurface::DrawShading() {
    for (const auto& row : shading) {
        for (const Shading& entry : row) {
            Image* image = entry.set ? entry.set->GetImage() : nullptr;
            if (image) image->DrawAtScaled(entry.position, 1.0f, 1.0f, 0);
        }
    }
}

void JBSurface::OnOvershadeDrawn() {
    DrawShading();
    DrawIceOverlays();
}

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
    if (const KeyedAnimation::Ptr shine = cover->MakeShineAnimation()) {
        clone->AddAnimation(AnimationType::atAnimationExtended, shine);
        shine->GetSequencer()->Start();
    }
    cell.overlay = clone;
}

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
                cell.overlay = nullptr;
            }
        }
    }
}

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
            cell.AttachPicture(cell.picture);
        }
    }
}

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

void JBSurface::DeleteAllJewels() {
    VisualItemManager* manager = GetVisualItemManager();
    for (auto& row : board)
        for (BoardSet& cell : row)
            if (manager) cell.DeleteJewel(*manager);
}

VisualItemSet* JBSurface::CloneJewel(uint32_t type) {
    if (type >= jewelTypes.size() || !jewelTypes[type]->templateSet) return nullptr;
    ++jewelSerial;
    const Jewel& jewel = *jewelTypes[type];
    VisualItemSet* clone = GetVisualItemManager()->CloneSet(jewel.templateSet->GetName(),
                                                            str::sprintf("_%i", jewelSerial), true);
    if (!clone) return nullptr;
    clone->SetAlpha(1.0f);
    clone->SetSelectable(true);
    clone->SetEnabled(true);
    clone->RemoveAnimations(AnimationType::atAnimationExtended);
    if (const KeyedAnimation::Ptr shine = jewel.MakeShineAnimation())
        clone->AddAnimation(AnimationType::atAnimationExtended, shine);
    return clone;
}

// ----------------------------------------------------------------- play

void JBSurface::Queue(const KS50::str& statement, uint32_t delay) { QueueIn(statement, delay, name); }

void JBSurface::QueueIn(const KS50::str& statement, uint32_t delay, const KS50::str& context) {
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->ScheduleLuaCall(statement, delay, context, true);
}

void JBSurface::PlaySound(const char* sound) { PlaySoundFromDatabase(sound, false, 1.0f, 0, 0); }

bool JBSurface::IsNeighbour(const BoardCell& a, const BoardCell& b) const {
    return std::abs(a.row - b.row) + std::abs(a.column - b.column) == 1;
}

BoardCell JBSurface::HitCell(const KS50::TPoint& point) const {
    for (int32_t r = 0; r < rules.Rows(); ++r)
        for (int32_t c = 0; c < rules.Columns(); ++c)
            if (board[r][c].picture && board[r][c].picture->HitTest(point, kCellHitMode)) return {r, c};
    return BoardCell();
}

BoardCell JBSurface::HoverCell(const KS50::TPoint& point) const {
    if (point.x < boardRect.left || point.y < boardRect.top || point.x >= boardRect.right ||
        point.y >= boardRect.bottom)
        return BoardCell();
    const BoardCell cell{(point.y - boardRect.top) / kCellSize, (point.x - boardRect.left) / kCellSize};
    // The rectangle comes from the tile centres: its edge, or tiles at
    // another pitch, can map past the last row or column.
    return rules.OnBoard(cell.row, cell.column) ? cell : BoardCell();
}

void JBSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    if (handled) return;
    ShowGuide("MouseClick");
    if (state != kPlaying || boardPaused || IsInputBlocked()) return;
    mouseDown = true;
    MiniGameSurface::OnMouseDown(point, handled);
    StartHintTimer(false);
    const BoardCell hit = HitCell(point);
    if (!hit.IsSet() || rules.At(hit).kind < 2) {
        Select(-1, -1);
        return;
    }
    const BoardSet& cell = board[hit.row][hit.column];
    if (cell.IsEmptySlot()) {
        const BoardCell selected = selection;
        secondSelection = hit;
        if (selected.IsSet() && board[selected.row][selected.column].jewel) {
            AttemptSwap(selected, hit, true);
        } else {
            Select(hit.row, hit.column);
        }
        return;
    }
    const JewelCell& state = cell.Cell();
    if (!state.iced && !state.buried) {
        PlaySound("jb_gemclick");
        if (!selection.IsSet()) {
            Select(hit.row, hit.column);
        } else if (selection != hit) {
            AttemptSwap(selection, hit, board[selection.row][selection.column].IsEmptySlot());
        } else {
            Select(-1, -1);
        }
        return;
    }
    if (state.iced) PlaySound("jb_iceclick");
    if (state.buried) PlaySound("jb_rockclick");
}

void JBSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    if (clearing || handled || boardPaused) return;
    const BoardCell cell = HoverCell(point);
    BoardJewel* jewel =
        cell.IsSet() && rules.At(cell).kind > 1 ? board[cell.row][cell.column].jewel.get() : nullptr;
    if (jewel) {
        if (jewel->set != hovered) hovered = jewel->set;
    } else {
        hovered = nullptr;
    }
    if (!mouseDown || !selection.IsSet()) return;
    BoardSet& selected = board[selection.row][selection.column];
    if (selected.jewel) {
        const BoardCell target = GetDragTarget(point, preselect, selection);
        if (!target.IsSet()) return;
        AttemptSwap(selection, target, board[target.row][target.column].IsEmptySlot());
    } else {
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
    const TVec2 delta = image->GetPosition(false) - TVec2(float(point.x), float(point.y));
    return rules.DragTarget(delta, cell);
}

bool JBSurface::TrySwap(const BoardCell& a, const BoardCell& b, bool testOnly) {
    const bool freeSwap = GameState::Exists() && GameState::Instance().GetArmedBonus() == 3;
    const JewelRules::SwapAnswer answer = rules.TrySwap(a, b, testOnly, freeSwap);
    if (answer == JewelRules::kSelectSecond) Select(b.row, b.column);
    return answer == JewelRules::kSwap;
}

void JBSurface::AttemptSwap(const BoardCell& a, const BoardCell& b, bool intoEmpty) {
    if (a == b) return;
    const bool freeSwap = GameState::Exists() && GameState::Instance().GetArmedBonus() == 3;
    if (TrySwap(a, b, intoEmpty) || freeMove) {
        DoSwap(a, b, intoEmpty);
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

void JBSurface::DoSwap(const BoardCell& a, const BoardCell& b, bool intoEmpty) {
    BoardSet& from = board[a.row][a.column];
    BoardSet& to = board[b.row][b.column];
    if (!intoEmpty && (!from.jewel || !to.jewel)) return;
    const TVec2 delta = CellCenter(b) - CellCenter(a);
    state = kResolving;
    if (from.jewel) AnimateMove(delta, 200, from.jewel->set, false);
    if (to.jewel) AnimateMove(TVec2() - delta, 200, to.jewel->set, false);
    SwapJewels(a, b);
    Queue("CheckForResults();", 300);
}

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
    const KeyedAnimation::Key keys[] = {KeyAt(0, 0, 0), KeyAt(500, delta.x, delta.y), KeyAt(1000, 0, 0)};
    jewel->set->RemoveAnimations(AnimationType::atPosition);
    jewel->set->AddAnimation(AnimationType::atPosition, MakeKeyedAnimation(keys, 3, sequencer, str()));
    Subscribe(sequencer->GetEndEvent(), new SequencerHandler(this, &JBSurface::OnMismatchEnded));
    sequencer->Start();
}

void JBSurface::OnMismatchEnded(Sequencer::Ptr) { StartPlayerInput(); }

void JBSurface::StartPlayerInput() {
    state = kPlaying;
    UnblockInput();
}

void JBSurface::CheckForResults() {
    if (state == kAbandoned || state == kPlaying || state == kWon) return;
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
        // Re-rolling the marked cells comes with the bonuses.
        Queue("ClearExplosions();", uint32_t(longestExplosion));
        Queue("DoFall();", uint32_t(longestExplosion));
        ScoreMatchedCells();
        longestExplosion = 0;
    }
    // Without a group the fall and the refill take over; they come with the
    // fall.
}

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
        rules.swapOrigin = BoardCell();
        return;
    }
    if (!fromBonus) ApplySpecialPower(rules.PowerAt(rules.group.front()));
    VisualItemManager& manager = *GetVisualItemManager();
    const std::vector<CellOutcome> outcomes = rules.ProcessGroup();
    bool shapeChanged = false;
    for (const CellOutcome& outcome : outcomes) {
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
            continue;
        }
        // The jewel's type still names its template.
        cell.Cell().jewel = outcome.type;
        VisualItemSet* explosion =
            CreateExplosion(outcome.cell, false, outcome.action == CellOutcome::kFillGapBelow);
        cell.Cell().jewel = JewelRules::kNoJewel;
        explosions.push_back(explosion);
        cell.DeleteJewel(manager);
        if (outcome.action == CellOutcome::kFillGapBelow) {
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

void JBSurface::ResolveGroup(bool fromBonus) {
    ProcessGroup(fromBonus);
    PlayMatchSound(true);
    Queue("ClearExplosions();", uint32_t(longestExplosion));
    Queue("DoFall();", uint32_t(longestExplosion));
    ScoreMatchedCells();
    longestExplosion = 0;
}

KeyedAnimation::Ptr JBSurface::FindSetAnimation(VisualItemSet* set, const char* namePart) {
    if (!set) return KeyedAnimation::Ptr();
    for (const auto& entry : set->GetAnimationMap())
        if (entry.second && NameContains(entry.second->GetName(), namePart)) return entry.second;
    return KeyedAnimation::Ptr();
}

VisualItemSet* JBSurface::CreateExplosion(const BoardCell& at, bool cover, bool special) {
    const JewelCell& cell = rules.At(at);
    VisualItemSet* source = nullptr;
    if (cover) {
        Jewel* jewel = GetObscurer(cell.buried ? 1 : 0);
        source = jewel ? jewel->templateSet : nullptr;
    } else if (cell.jewel < jewelTypes.size()) {
        source = jewelTypes[cell.jewel]->templateSet;
        if (source && !FindSetAnimation(source, special ? "special" : "explode")) source = nullptr;
    }
    if (!source) RaiseFatalError(str::sprintf("No explode anim for jewel %i %i", at.row, at.column));
    VisualItemSet* clone = GetVisualItemManager()->CloneSet(
        source->GetName(), str::sprintf("_%i_%i_%i", at.row, at.column, jewelSerial), true);
    if (!clone) RaiseFatalError(str::sprintf("No explode anim for jewel %i %i", at.row, at.column));
    clone->RemoveAnimations(AnimationType::atAnimationExtended);
    std::unique_ptr<KS50::TLuaTable> table(
        FindJewelAnimationTable(source->GetName() + (special ? "_special" : "_explode")));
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
    rules.soundEvent = 0;
}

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
    QueueIn("ClearScorePopups();", 600, str());
    QueueIn("ClearScorePopups();", 800, str());
}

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
    const Sequencer::Ptr sequencer = MakeBasicSequencer(600, 0, true, false);
    const KeyedAnimation::Key fade[] = {KeyAt(0, 0.1f), KeyAt(300, 1.0f), KeyAt(600, 0.1f)};
    popup->AddAnimation(AnimationType::atTransparency, MakeKeyedAnimation(fade, 3, sequencer, str()));
    popup->AddAnimation(AnimationType::atPosition,
                        MakeLinearAnimation(KS50::TVec3(0, 0, 0), KS50::TVec3(0, -20, 0), sequencer));
    sequencer->Start();
    popups.push_back(popup);
}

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

void JBSurface::ClearExplosions() {
    for (std::list<VisualItemSet*>::reverse_iterator it = explosions.rbegin(); it != explosions.rend(); ++it)
        if (*it) GetVisualItemManager()->DeleteSet(*it);
    explosions.clear();
}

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
        SettleJewel(jewel->set, true);
        if (Image* image = jewel->set->GetImage()) coinQueue.push_back(image->GetPosition(false));
    }
    coinQueue.sort([](const TVec2& a, const TVec2& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    if (coinSequencer && !coinSequencer->IsRunning()) coinSequencer->Start();
    QueueIn("SpecialAdded()", 1550, "hud");
}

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
    const str dust =
        str::sprintf("SpawnParticles( %f, %f,1, 'particles/jewel_dust.lua', 500, 500)", end.x, end.y);
    const auto draw = [&random](uint32_t k) { return uint32_t(random.NextReal53() * k); };
    if (std::fabs(offset.y) > float(kCellSize)) {
        const KeyedAnimation::Key keys[] = {
            KeyAt(0, 0, 0), KeyAt(milliseconds / 2, offset.x / 4, offset.y / 4),
            KeyAt(3 * milliseconds / 4, offset.x / 2, offset.y / 2), KeyAt(milliseconds, offset.x, offset.y)};
        set->AddAnimation(AnimationType::atPosition, MakeKeyedAnimation(keys, 4, sequencer, str()));
        if (first || draw(60) == 0) QueueIn(dust, milliseconds + draw(90) + 30, str());
    } else {
        const KeyedAnimation::Key keys[] = {KeyAt(0, 0, 0), KeyAt(milliseconds, offset.x, offset.y)};
        set->AddAnimation(AnimationType::atPosition, MakeKeyedAnimation(keys, 2, sequencer, str()));
        if (first && offset.x == 0) Queue(dust, milliseconds + draw(90) + 30);
    }
    sequencer->Start();
}

void JBSurface::SettleJewel(VisualItemSet* set, bool force) {
    if (!set) return;
    const std::list<KeyedAnimation::Ptr> moves = set->GetAnimations(AnimationType::atPosition);
    if (moves.empty()) return;
    const Sequencer::Ptr sequencer = moves.front()->GetSequencer();
    if (!force && sequencer && !sequencer->IsFinished()) return;
    const TVec2 offset = set->GetPositionAnimationOffset();
    Image* image = set->GetImage();
    const TVec2 at = (image ? image->GetPosition(true) : set->GetCenter()) + offset;
    for (const KeyedAnimation::Ptr& move : moves) move->SetStop(true);
    set->RemoveAnimations(AnimationType::atPosition);
    set->SetOffset(TVec2(0, 0));
    set->SetPosition(at);
}

void JBSurface::SettleAllJewels() {
    for (auto& row : board)
        for (BoardSet& cell : row)
            if (cell.jewel) SettleJewel(cell.jewel->set, false);
}

}  // namespace lantern_works
