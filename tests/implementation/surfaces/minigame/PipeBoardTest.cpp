// The pipes board's rules, headless and seeded: the pieces' ends, the path
// build, the fillers, the trace and the board table's checks.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <set>
#include <string>

#include "core/foundation/TMersenneTwister.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/Random.h"
#include "implementation/surfaces/minigame/PipeBoard.h"
#include "support/GameTestKit.h"

using namespace lantern_works;

namespace {

// The seed source counts up from a start, so every run draws alike.
class PipeBoardTest : public ::testing::Test {
protected:
    // Runs before each test on a fixture gtest has newly constructed, so the count starts again
    // for each test and the order in which tests run does not change their draws.
    void SetUp() override {
        // The step comes before the read, so the first seed handed out is 2. The source holds this
        // fixture's address and so must not outlive it.
        previous = SetSeedSource([this] { return ++seed; });
    }
    // Gives back the source found in SetUp. gtest destroys the fixture after this, and the lambda
    // would then point at a dead object.
    void TearDown() override { SetSeedSource(previous); }

    // The test for equal boards sets this back to 7 before each build, so change its use here and
    // there together.
    uint32_t seed = 1;
    SeedSource previous;
    game_test::FatalErrorTrap trap;
};

// The default size is the largest that Validate accepts, 14 x 10. The origin is a pixel position,
// not a cell, so tests place pieces through CellX and CellY instead of multiplying indices
// themselves.
PipeGeometry Geometry(uint32_t width = 14, uint32_t height = 10) {
    PipeGeometry g;
    g.startX = 100;
    g.startY = 60;
    g.width = width;
    g.height = height;
    return g;
}

// Fills in a complete config that passes Validate when its arguments are in range. The output
// takes over the input's side: the path build does not look at it, but it must still lie in 0..3.
PipeBoardConfig Board(const PipeGeometry& geometry, PipeCell input, uint32_t inputSide, PipeCell output,
                      uint32_t difficulty) {
    PipeBoardConfig config;
    config.geometry = geometry;
    config.inputCell = input;
    config.inputSide = inputSide;
    config.outputCell = output;
    config.outputSide = inputSide;
    config.difficulty = difficulty;
    return config;
}

// The sample board: 10 x 7, flow in from the left of (0, 3), out just past
// the right edge.
PipeBoardConfig SampleConfig(uint32_t difficulty = 20) {
    // Columns run 0..9 here, so the output at column 10 is no cell of the grid. The difficulty is
    // the number of filler pieces the board may add beside the path.
    return Board(Geometry(10, 7), PipeCell{0, 3}, 3, PipeCell{10, 3}, difficulty);
}

// The largest board, corner to corner.
PipeBoardConfig LargeConfig(uint32_t difficulty) {
    // Flow enters the top of the first cell. Rows end at 9, so the output in row 10 lies just
    // below the last cell and the path has to leave downward.
    return Board(Geometry(14, 10), PipeCell{0, 0}, 0, PipeCell{13, 10}, difficulty);
}

// Clockwise from the top left, in the order of GetSquares. Both the naming in Ends and the step to
// the next square in TurnedClockwise depend on this order.
const char* const kSquareNames[4] = {"TL", "TR", "BR", "BL"};

// "<square or C><side>-<square or C><side>" with the smaller end first.
std::string Ends(const PipePiece& piece) {
    // Turns an end into text by finding which of the four squares holds its cell. For a
    // single-cell piece the loop condition fails at once, so its squares are not read and the name
    // keeps its C.
    auto name = [&](const PipeEnd& end) {
        std::string square = "C";
        for (int k = 0; k < 4 && piece.IsBig(); ++k)
            if (piece.GetSquares()[k] == end.cell) square = kSquareNames[k];
        return square + std::to_string(end.side);
    };
    // Which end is the entry depends on how the piece was set up, so sorting them makes the text
    // describe the shape alone. An entry TL0 with an exit BR1 and the reverse both give "BR1-TL0".
    std::string a = name(piece.GetEntry()), b = name(piece.GetExit());
    return a < b ? a + "-" + b : b + "-" + a;
}

// A piece of the kind as the path build makes it for a flow entering from
// the top, then turned to the rotation.
std::unique_ptr<PipePiece> PieceAt(uint32_t kind, uint32_t rotation, const PipeGeometry& g) {
    std::unique_ptr<PipePiece> piece(new PipePiece(kind, g));
    // Far enough inside the 14 x 10 grid that the three other cells of a big piece are on it as
    // well, whichever way it extends.
    const PipeCell c{5, 5};
    int32_t x = g.CellX(c.i), y = g.CellY(c.j);
    // A big piece is placed by the corner its four cells share, not by a cell. Shifting left and
    // down makes the entry cell the top right square, shifting right and down makes it the top
    // left one.
    if (piece->IsBig()) {
        const bool leftward = kind == PipePiece::kBigJCorner || kind == PipePiece::kZCurve;
        x += leftward ? -24 : 24;
        y += 24;
    }
    // The order matters. The squares follow from the position, SetEntry looks its cell up among
    // them and is fatal when it is missing, and SetRotation then turns the ends that SetEntry laid
    // down.
    piece->SetPosition(x, y);
    piece->SetEntry(c, 0);
    piece->SetRotation(rotation);
    return piece;
}

// Works on the text alone, so the expected ends do not come from the class under test. "BR1-TL0"
// becomes "BL2-TR1", and that becomes "TL3-BR2", which is handed back as "BR2-TL3" to keep the
// order that Ends uses.
std::string TurnedClockwise(const std::string& ends) {
    // Every end one square and one side further round.
    std::string out;
    for (size_t i = 0; i < ends.size(); ++i) {
        const char ch = ends[i];
        // Sides count clockwise from the top as 0, so a quarter turn adds one and side 3 comes
        // round to 0.
        if (ch >= '0' && ch <= '3') {
            out += char('0' + (ch - '0' + 1) % 4);
        } else if (ch == '-' || ch == 'C') {
            // A single cell turns in place, so its C stays and just the side digit after it
            // changes.
            out += ch;
        } else {
            const std::string square = ends.substr(i, 2);
            for (int k = 0; k < 4; ++k)
                if (square == kSquareNames[k]) out += kSquareNames[(k + 1) % 4];
            // A square's name takes two letters. The loop steps over the first, this over the
            // second.
            ++i;
        }
    }
    // Back to the smaller end first.
    const size_t dash = out.find('-');
    const std::string a = out.substr(0, dash), b = out.substr(dash + 1);
    return a < b ? out : b + "-" + a;
}

}  // namespace

// One row per kind is enough, since the ends at rotations 1 to 3 are worked out from the row by
// turning the text. Seven kinds at four rotations give 28 checks.
TEST_F(PipeBoardTest, EveryKindHasItsEndsAtEveryRotation) {
    const PipeGeometry g = Geometry();
    // The ends at rotation 0, which the pictures of the templates show.
    const struct {
        uint32_t kind;
        const char* ends;
    } kRotationZero[] = {
        {PipePiece::kBigJCorner, "BR1-TL0"}, {PipePiece::kBigLCorner, "BR1-TL0"},
        {PipePiece::kZCurve, "BR1-TL3"},     {PipePiece::kSCurve, "BR2-TL0"},
        {PipePiece::kSmallJCorner, "C0-C1"}, {PipePiece::kSmallLCorner, "C0-C1"},
        {PipePiece::kStraight, "C1-C3"},
    };
    for (const auto& row : kRotationZero) {
        std::string expected = row.ends;
        for (uint32_t rotation = 0; rotation < 4; ++rotation) {
            EXPECT_EQ(Ends(*PieceAt(row.kind, rotation, g)), expected)
                << "kind " << row.kind << " rotation " << rotation;
            expected = TurnedClockwise(expected);
        }
        // Turned to show its entry, a piece passes the flow in from the top.
        std::unique_ptr<PipePiece> piece = PieceAt(row.kind, 1, g);
        // The piece stands at rotation 1 and just the side of its entry goes back to the top.
        // SetRotationFromEntry has to find the rotation from that entry, and the one that takes
        // flow from the top is the base rotation.
        piece->SetEntry(piece->GetEntry().cell, 0);
        piece->SetRotationFromEntry();
        EXPECT_EQ(piece->GetRotation(), piece->GetBaseRotation()) << row.kind;
        EXPECT_EQ(piece->GetEntry().side, 0u) << row.kind;
    }
}

TEST_F(PipeBoardTest, ABigPieceCoversTheFourCellsAroundItsCorner) {
    const PipeGeometry g = Geometry();
    PipePiece piece(PipePiece::kSCurve, g);
    // The common corner of (2, 3), (3, 3), (3, 4) and (2, 4).
    piece.SetPosition(g.CellX(2) + 24, g.CellY(3) + 24);
    // The squares are compared in order as well as in content: top left, top right, bottom right,
    // bottom left. They are read before an entry is set, so the position alone must determine
    // them.
    const std::array<PipeCell, 4> expected = {PipeCell{2, 3}, PipeCell{3, 3}, PipeCell{3, 4}, PipeCell{2, 4}};
    EXPECT_TRUE(piece.GetSquares() == expected);
    piece.SetEntry(PipeCell{2, 3}, 0);
    EXPECT_EQ(piece.GetCells().size(), 4u);
    // The entry walks round the squares as the piece turns; the exit stays
    // diagonally opposite.
    const PipeCell entries[4] = {PipeCell{2, 3}, PipeCell{3, 3}, PipeCell{3, 4}, PipeCell{2, 4}};
    // Two full rounds, so the step from rotation 3 back to 0 is covered too. The remainder is
    // needed because SetRotation refuses 4. At step 5 the rotation is 1: the entry is (3, 3) and
    // the exit (2, 4).
    for (uint32_t rotation = 0; rotation < 8; ++rotation) {
        piece.SetRotation(rotation % 4);
        EXPECT_TRUE(piece.GetEntry().cell == entries[rotation % 4]) << rotation;
        EXPECT_TRUE(piece.GetExit().cell == entries[(rotation + 2) % 4]) << rotation;
    }
    PipePiece single(PipePiece::kStraight, g);
    single.SetPosition(g.CellX(7), g.CellY(1));
    single.SetEntry(PipeCell{7, 1}, 2);
    // On a single cell a turn moves the sides and leaves the cell alone, unlike the walk above.
    single.Turn();
    EXPECT_TRUE(single.GetEntry().cell == (PipeCell{7, 1}));
    EXPECT_EQ(single.GetCells().size(), 1u);
}

namespace {

// What every built board must hold.
void ExpectSoundBoard(PipeBoard& board, const std::string& what) {
    // The board is left solved, so a caller that cares about the rotations as built must look at
    // them before calling this.
    const PipeBoardConfig& config = board.GetConfig();
    std::set<std::pair<int32_t, int32_t>> taken;
    for (PipePiece* piece : board.GetPieces()) {
        for (const PipeCell& cell : piece->GetCells()) {
            EXPECT_TRUE(config.geometry.IsOnGrid(cell)) << what;
            // A set refuses a pair it already holds, so a false second means two pieces claim the
            // same cell.
            EXPECT_TRUE(taken.insert(std::make_pair(cell.i, cell.j)).second) << what << " overlap";
            // The lookup by cell and the list of pieces are two views of one board and must name
            // the same piece.
            EXPECT_EQ(board.At(cell), piece) << what;
        }
    }
    // Turned to their solved rotations the path pieces lead the flow out.
    board.Solve();
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's loop
    // goes on with the next board.
    ASSERT_TRUE(board.Trace()) << what;
    // Compares the pieces themselves and their order, so a flow that gets out by another route
    // through the fillers does not pass.
    EXPECT_TRUE(board.GetTracedPath() == board.GetPath()) << what;
}

// Row-major index of a cell.
int32_t Order(const PipeCell& cell, const PipeGeometry& g) { return cell.j * int32_t(g.width) + cell.i; }

}  // namespace

// Five configs with 60 seeds each build 300 boards. The checks on fillers read the board as built,
// and the sound-board check comes last because it turns the pieces.
TEST_F(PipeBoardTest, BuiltPathsLeadFromTheInputToTheOutput) {
    const struct {
        const char* name;
        PipeBoardConfig config;
    } kBoards[] = {
        {"sample", SampleConfig(20)},
        {"sample, no fillers", SampleConfig(0)},
        {"sample, fillers everywhere", SampleConfig(500)},
        {"14 x 10", LargeConfig(30)},
        {"14 x 10, no fillers", LargeConfig(0)},
    };
    for (const auto& row : kBoards) {
        for (uint32_t generatorSeed = 1; generatorSeed <= 60; ++generatorSeed) {
            const std::string what = std::string(row.name) + " seed " + std::to_string(generatorSeed);
            KS50::TMersenneTwister generator;
            generator.Seed(generatorSeed);
            PipeBoard board(row.config, generator);
            board.Build();
            const std::vector<PipePiece*> path = board.GetPath();
            // Stops the test on an empty path, which would make the filler counts below
            // meaningless.
            ASSERT_FALSE(path.empty()) << what;
            if (row.config.difficulty == 0) {
                EXPECT_EQ(board.GetPieces().size(), path.size()) << what;
            }
            // Fillers up to the first free cell; the budget spent when one is left.
            size_t fillers = board.GetPieces().size() - path.size();
            const PipeGeometry& g = row.config.geometry;
            // Stays -1 when the board is full. Otherwise it gets the row-major index of the first
            // gap, so a gap at column 3, row 2 on the sample board gives 2 * 10 + 3 = 23, and both
            // loops stop there.
            int32_t firstFree = -1;
            for (int32_t j = 0; j < int32_t(g.height) && firstFree < 0; ++j)
                for (int32_t i = 0; i < int32_t(g.width) && firstFree < 0; ++i)
                    if (!board.At(PipeCell{i, j})) firstFree = Order(PipeCell{i, j}, g);
            if (firstFree >= 0) {
                // A gap may remain just when the budget ran out. With a budget of 500 on 70 cells
                // it cannot run out, so that board must come out full.
                EXPECT_EQ(fillers, size_t(row.config.difficulty)) << what;
                // Fillers go in row by row, so none may start behind the first gap.
                for (size_t k = path.size(); k < board.GetPieces().size(); ++k)
                    EXPECT_LT(Order(board.GetPieces()[k]->GetCells()[0], g), firstFree) << what;
            }
            ExpectSoundBoard(board, what);
        }
    }
}

TEST_F(PipeBoardTest, TheSameSeedsBuildTheSameBoard) {
    auto build = [this](uint32_t generatorSeed) {
        // Both random sources have to start alike. Without this the second build would take seeds
        // from where the first one left the count.
        seed = 7;
        KS50::TMersenneTwister generator;
        generator.Seed(generatorSeed);
        PipeBoard board(SampleConfig(), generator);
        board.Build();
        // Written out as text because the pieces belong to the board, which is gone when the
        // lambda returns. Kind, position, rotation and variant go in, so a difference in one of
        // them shows.
        std::string text;
        for (PipePiece* piece : board.GetPieces())
            text += std::to_string(piece->GetKind()) + "@" + std::to_string(piece->GetX()) + "," +
                    std::to_string(piece->GetY()) + "r" + std::to_string(piece->GetRotation()) + "v" +
                    std::to_string(piece->GetVariant()) + " ";
        return text;
    };
    EXPECT_EQ(build(5), build(5));
    // A board that ignored its generator would pass the comparison above but not this one.
    EXPECT_NE(build(5), build(6));
}

TEST_F(PipeBoardTest, TheOutputIsReachedFromAnySide) {
    // The output cell just off each edge; its side is never looked at.
    const struct {
        // On the 8 x 7 board set below these lie above, right of, below and left of the grid, in
        // that order.
        PipeCell output;
    } kOutputs[] = {{PipeCell{4, -1}}, {PipeCell{8, 3}}, {PipeCell{3, 7}}, {PipeCell{-1, 5}}};
    for (const auto& row : kOutputs) {
        for (uint32_t generatorSeed = 1; generatorSeed <= 10; ++generatorSeed) {
            PipeBoardConfig config = SampleConfig(10);
            config.geometry = Geometry(8, 7);
            config.inputCell = PipeCell{4, 3};
            config.inputSide = 0;
            config.outputCell = row.output;
            // The same side for all four outputs, though it fits at most one of them. It must just
            // be in range.
            config.outputSide = 2;
            KS50::TMersenneTwister generator;
            generator.Seed(generatorSeed);
            PipeBoard board(config, generator);
            board.Build();
            ExpectSoundBoard(board,
                             "output " + std::to_string(row.output.i) + "," + std::to_string(row.output.j));
        }
    }
}

TEST_F(PipeBoardTest, ABreakTracesOnlyThePiecesBeforeIt) {
    for (uint32_t generatorSeed = 1; generatorSeed <= 20; ++generatorSeed) {
        KS50::TMersenneTwister generator;
        generator.Seed(generatorSeed);
        PipeBoard board(SampleConfig(), generator);
        board.Build();
        // Solved first, so that the turn made below is the one break in the path.
        board.Solve();
        const std::vector<PipePiece*>& path = board.GetPath();
        // A single-cell piece past the first, turned so that neither end stays.
        size_t k = 1;
        while (k < path.size() && path[k]->IsBig()) ++k;
        // A path whose pieces past the first are all big offers nothing to break here, and that
        // seed is passed over.
        if (k >= path.size()) continue;
        PipePiece& broken = *path[k];
        // A straight has ends on sides 1 and 3, which a half turn would just swap, so it gets a
        // quarter turn to 0 and 2. A corner on 0 and 1 would keep side 1 after a quarter turn, so
        // it gets a half turn to 2 and 3.
        broken.SetRotation((broken.GetRotation() + (broken.GetKind() == PipePiece::kStraight ? 1 : 2)) % 4);
        EXPECT_FALSE(board.Trace()) << generatorSeed;
        // The flow stops in front of the broken piece, so the trace holds exactly the k pieces
        // before it.
        EXPECT_TRUE(board.GetTracedPath() == std::vector<PipePiece*>(path.begin(), path.begin() + k))
            << generatorSeed;
    }
}

TEST_F(PipeBoardTest, AFlowLedBackIntoThePathFails) {
    PipeBoardConfig config = SampleConfig(0);
    config.inputCell = PipeCell{1, 1};
    config.inputSide = 0;
    config.outputCell = PipeCell{9, 6};
    KS50::TMersenneTwister generator;
    // Build is not called on this board. The pieces are placed by hand, and no path to the output
    // exists.
    PipeBoard board(config, generator);
    const PipeGeometry& g = board.GetGeometry();
    // Down from the input, round to the right and back in through its top.
    const struct {
        uint32_t kind;
        PipeCell cell;
        // The side the flow comes in by. The straight at (1, 1) passes it down, the corners turn
        // it right, then up, then left, and the corner at (1, 0) sends it down into the top of (1,
        // 1) again.
        uint32_t side;
    } kLoop[] = {
        {PipePiece::kStraight, {1, 1}, 0},     {PipePiece::kSmallLCorner, {1, 2}, 0},
        {PipePiece::kSmallLCorner, {2, 2}, 3}, {PipePiece::kStraight, {2, 1}, 2},
        {PipePiece::kSmallLCorner, {2, 0}, 2}, {PipePiece::kSmallLCorner, {1, 0}, 1},
    };
    for (const auto& row : kLoop)
        board.PlacePiece(row.kind, g.CellX(row.cell.i), g.CellY(row.cell.j), row.cell, row.side);
    // The flow meets matching ends all the way round, so Trace has to notice the repeated piece. A
    // check of the ends alone would go round for ever.
    EXPECT_FALSE(board.Trace());
    // Each of the six pieces is counted once, and the return to the first adds no seventh.
    EXPECT_EQ(board.GetTracedPath().size(), 6u);
}

TEST_F(PipeBoardTest, BrokenPiecesAndBoardsAreFatal) {
    const PipeGeometry g = Geometry();
    // Starts from the valid sample and applies one change, so the fatal error can come from that
    // change alone.
    auto config = [](std::function<void(PipeBoardConfig&)> change) {
        PipeBoardConfig c = SampleConfig();
        change(c);
        return c;
    };
    const struct {
        const char* expected;
        std::function<void()> call;
    } kCases[] = {
        {"Unknown direction",
         [] {
             StepThrough(PipeCell{1, 1}, 4);
         }},
        {"Unknown orientation", [&] { PipePiece(PipePiece::kStraight, g).SetRotation(4); }},
        {"Unknown orientation",
         [&] {
             PipePiece(PipePiece::kStraight, g).SetEntry(PipeCell{0, 0}, 4);
         }},
        {"Unknown pipe piece", [&] { PipePiece(7, g); }},
        {"Square not found",
         [&] {
             // The corner set here is shared by (2, 2), (3, 2), (3, 3) and (2, 3), so the entry
             // cell (5, 5) is not among its squares.
             PipePiece piece(PipePiece::kBigJCorner, g);
             piece.SetPosition(g.CellX(2) + 24, g.CellY(2) + 24);
             piece.SetEntry(PipeCell{5, 5}, 0);
         }},
        {"'grid_width' must lie in 1..14, not 15",
         [&] { config([](PipeBoardConfig& c) { c.geometry.width = 15; }).Validate(); }},
        {"'grid_height' must lie in 1..10, not 11",
         [&] { config([](PipeBoardConfig& c) { c.geometry.height = 11; }).Validate(); }},
        {"'grid_width' must lie in 1..14, not 0",
         [&] { config([](PipeBoardConfig& c) { c.geometry.width = 0; }).Validate(); }},
        {"'input_x', 'input_y' (10, 3) lie off the grid",
         [&] { config([](PipeBoardConfig& c) {
                   // The first column past the grid, whose columns run 0..9. An output may lie
                   // there, an input may not.
                   c.inputCell = PipeCell{10, 3};
               }).Validate(); }},
        {"'input_orientation' must lie in 0..3, not 4",
         [&] { config([](PipeBoardConfig& c) { c.inputSide = 4; }).Validate(); }},
        {"'output_orientation' must lie in 0..3, not 800",
         [&] { config([](PipeBoardConfig& c) { c.outputSide = PipeBoardConfig::kUnset; }).Validate(); }},
        {"No pipe path from the input to the output",
         [&] {
             // The output is never reached: every candidate runs out.
             PipeBoardConfig c = config([](PipeBoardConfig& each) {
                 // Six cells leave few paths to try, so the search is soon exhausted and must end
                 // in an error.
                 each.geometry = Geometry(3, 2);
                 each.outputCell = PipeCell{800, 800};
                 each.inputCell = PipeCell{0, 0};
             });
             KS50::TMersenneTwister generator;
             PipeBoard board(c, generator);
             board.Build();
         }},
    };
    for (const auto& row : kCases) {
        // A call that raises nothing yields "(none)", which contains none of the expected texts,
        // so a missing error fails the case too.
        const std::string message = game_test::FatalMessageOf(row.call);
        EXPECT_NE(message.find(row.expected), std::string::npos) << message;
    }
}

TEST_F(PipeBoardTest, TheTableReadsTruncatedNumbersAndDefaults) {
    lua_State* L = luaL_newstate();
    // The chunk leaves its table on the Lua stack, where the wrapper below picks it up.
    ASSERT_EQ(luaL_dostring(L,
                            "return { input_x = 0.9, input_y = 3, input_orientation = 3, output_x = 10.7,"
                            " output_y = 3, output_orientation = 1, difficulty = -4, start_x = 120.5,"
                            " start_y = 90, grid_width = 10, grid_height = 7, z_curve = 0.35,"
                            " lua_on_end = 'done = true' }"),
              0);
    {
        // The block ends the wrapper's life before lua_close takes the state away.
        KS50::TLuaTable table(L);
        const PipeBoardConfig config = PipeBoardConfig::Read(table);
        // Fractions are cut off, not rounded: 0.9 gives column 0 and 10.7 column 10, where
        // rounding would give 1 and 11.
        EXPECT_TRUE(config.inputCell == (PipeCell{0, 3}));
        EXPECT_TRUE(config.outputCell == (PipeCell{10, 3}));
        // A negative count is held at 0. Taken straight into an unsigned field, -4 would become a
        // huge budget.
        EXPECT_EQ(config.difficulty, 0u);
        EXPECT_EQ(config.geometry.startX, 120u);
        EXPECT_FLOAT_EQ(config.thresholds[2], 0.35f);
        // The table gives no value for this threshold, so the default must survive the read.
        EXPECT_FLOAT_EQ(config.thresholds[5], 0.8f);
        EXPECT_EQ(std::string(config.luaOnEnd.c_str()), "done = true");
    }
    // Without its sizes the table is no board.
    ASSERT_EQ(luaL_dostring(L, "return { input_x = 0, input_y = 0, input_orientation = 0 }"), 0);
    {
        KS50::TLuaTable table(L);
        EXPECT_NE(game_test::FatalMessageOf([&] { PipeBoardConfig::Read(table); }).find("'grid_width'"),
                  std::string::npos);
    }
    lua_close(L);
}
