// Position model: squares, move tables, set-up, keys, move texts, make and unmake.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "blackbox.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "eval/evaltables.h"
#include "protocol/clock.h"
#include "protocol/commands.h"
#include "protocol/display.h"
#include "protocol/gameend.h"
#include "protocol/input.h"
#include "protocol/loop.h"
#include "protocol/moveinput.h"
#include "protocol/session.h"
#include "protocol/setup.h"
#include "protocol/turn.h"
#include "search/game.h"
#include "support.h"

namespace {

// ASSERT_TRUE leaves only this helper when the set-up fails, so the calling test still runs on;
// the streamed error text then tells why its later checks break.
void Place(const char* fen) {
  char error[128];
  ASSERT_TRUE(SetupFromFen(fen, error, sizeof error)) << error;
}

// Checks that the figures kept move by move still agree with the board. PositionIsConsistent puts
// its reason in why, which is printed only on a failure.
void ExpectConsistent() {
  char why[160];
  EXPECT_TRUE(PositionIsConsistent(why, sizeof why)) << why;
}

// Gives each test repeatable keys, an engine that plays black outside force mode, and piece-square
// values that differ between neighbouring squares. The values run from -20 to 29: for a white rook
// (colour 1, kind 3) on f1, square 38, (266 + 39 + 1) % 50 - 20 = -14. With all-zero tables a
// forgotten update of the sums would pass unnoticed.
class PositionTest : public testing::Test {
 protected:
  void SetUp() override {
    FixHashSeed(12345);
    play.engineSide = kBlack;
    play.forceMode = 0;
    // Non-zero piece-square values make the sum bookkeeping visible.
    for (int colour = 0; colour < 2; colour++)
      for (int kind = 0; kind < 6; kind++)
        for (int square = 0; square < kSquareLimit; square++)
          pieceWeights.evalTable[colour][kind][square] =
              static_cast<int16_t>((square * 7 + kind * 13 + colour) % 50 - 20);
  }
};

}  // namespace

// A square is 16 * (rank + 1) + file, with files and ranks counted from 1: a1 is 16 * 2 + 1 = 33
// and h8 is 16 * 9 + 8 = 152. The low four bits therefore give the file and the rest gives the
// rank.
TEST(Squares, ArithmeticAndText) {
  EXPECT_EQ(Sq("a1"), 33);
  EXPECT_EQ(Sq("h1"), 40);
  EXPECT_EQ(Sq("a8"), 145);
  EXPECT_EQ(Sq("h8"), 152);
  EXPECT_EQ(FileLetter(33), 'a');
  EXPECT_EQ(RankOf(33), 1);
  EXPECT_EQ(FileLetter(152), 'h');
  EXPECT_EQ(RankOf(152), 8);
}

TEST(Squares, BorderCellsAndStepsOffTheBoard) {
  ClearBoard();
  InitMoveTables();
  // Decodes the cell number back into file and rank. Low nibbles 0 and 9 to 15 are border columns,
  // and rows outside ranks 1 to 8 are border rows, so code that steps off the playing squares
  // meets kBorder without a range check.
  for (int cell = 0; cell < kBoardCells; cell++) {
    const int file = cell & 15, rank = cell / 16 - 1;
    const bool playing = file >= 1 && file <= 8 && rank >= 1 && rank <= 8;
    EXPECT_EQ(position.board[cell], playing ? kEmpty : kBorder) << cell;
  }
  // Every knight and slider step from a playing square lands on the board or a border cell.
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const int from = MakeSquare(file, rank);
      for (int16_t offset : knightOffsets) {
        const int to = from + offset;
        // Has to stop the test, since the next check indexes the board with this cell. The margin
        // is tight at the low end: two ranks down and one file left of a1 is 33 - 33 = 0, the very
        // first cell. From h8 the farthest step reaches 152 + 33 = 185.
        ASSERT_TRUE(to >= 0 && to < kBoardCells);
        const bool onBoard =
            (to & 15) >= 1 && (to & 15) <= 8 && to / 16 - 1 >= 1 && to / 16 - 1 <= 8;
        EXPECT_EQ(position.board[to] == kBorder, !onBoard);
      }
    }
}

TEST(MoveTables, Examples) {
  ClearBoard();
  InitMoveTables();
  // Writes a target list as text, in table order, so the checks below fix the order as well as the
  // squares. A zero ends a list, which works because the lowest playing square is 33; size bounds
  // the walk when no zero comes first. Nine entries hold the eight targets of a central knight and
  // the closing zero.
  auto list = [](const Square* targets, int size) {
    std::string text;
    for (int i = 0; i < size && targets[i]; i++) {
      text.push_back(FileLetter(targets[i]));
      text.push_back(static_cast<char>('0' + RankOf(targets[i])));
      text.push_back(' ');
    }
    return text;
  };
  EXPECT_EQ(list(geometry.knightTargets[Sq("b1")], 9), "c3 a3 d2 ");
  EXPECT_EQ(list(geometry.knightTargets[Sq("a1")], 9), "b3 c2 ");
  EXPECT_EQ(list(geometry.knightTargets[Sq("e4")], 9), "f6 d6 f2 d2 g5 g3 c5 c3 ");
  EXPECT_EQ(list(geometry.orthogonalRays[Sq("a1")][0], 8), "a2 a3 a4 a5 a6 a7 a8 ");
  EXPECT_EQ(list(geometry.orthogonalRays[Sq("a1")][1], 8), "");
  EXPECT_EQ(list(geometry.diagonalRays[Sq("h1")][1], 8), "g2 f3 e4 d5 c6 b7 a8 ");
  EXPECT_EQ(geometry.pawnPushTargets[kWhite][Sq("e2")].single, Sq("e3"));
  EXPECT_EQ(geometry.pawnPushTargets[kWhite][Sq("e2")].twoStep, Sq("e4"));
  // Zero stands for no target: the double step exists only from the pawn's own starting rank.
  EXPECT_EQ(geometry.pawnPushTargets[kWhite][Sq("e3")].twoStep, 0);
  EXPECT_EQ(geometry.pawnPushTargets[kBlack][Sq("e7")].single, Sq("e6"));
  EXPECT_EQ(geometry.pawnPushTargets[kBlack][Sq("e7")].twoStep, Sq("e5"));
  EXPECT_EQ(list(geometry.pawnCaptureTargets[kWhite][Sq("a2")], 2), "b3 ");
  // The two capture entries stand for fixed directions and are not packed: the first is towards
  // the h-file, the second towards the a-file. From h7 the first is empty while the second holds
  // g6, so a reader that stops at the first zero would miss that capture.
  EXPECT_EQ(geometry.pawnCaptureTargets[kBlack][Sq("h7")][0], 0);
  EXPECT_EQ(geometry.pawnCaptureTargets[kBlack][Sq("h7")][1], Sq("g6"));
  // The OR is zero only when both entries are, so a pawn code on its last rank has no capture that
  // could leave the board. The same is checked for black on e1.
  EXPECT_EQ(geometry.pawnCaptureTargets[kWhite][Sq("e8")][0] |
                geometry.pawnCaptureTargets[kWhite][Sq("e8")][1],
            0);
  EXPECT_EQ(geometry.pawnCaptureTargets[kBlack][Sq("e1")][0] |
                geometry.pawnCaptureTargets[kBlack][Sq("e1")][1],
            0);
}

TEST_F(PositionTest, InitialPositionListsKingsAndMaterial) {
  InitHashKeys();
  ClearBoard();
  InitMoveTables();
  InitPieceLetters();
  // Gives every piece code its own value before the set-up sums the material, so a piece counted
  // under a wrong code shows in the total.
  for (int code = 2; code < 128; code++)
    pieceWeights.pieceValue[code] = static_cast<uint16_t>(code * 3);
  SetupInitialPosition();
  EXPECT_EQ(position.pieceCount[kWhite], 16);
  EXPECT_EQ(position.pieceCount[kBlack], 16);
  EXPECT_EQ(position.kingSquare[kWhite], Sq("e1"));
  EXPECT_EQ(position.kingSquare[kBlack], Sq("e8"));
  // The set-up order is part of what is tested: pieces in pairs from knights to rooks, then queen,
  // king and the pawns from a to h. pieceIndex must be the inverse of pieceList, leading from a
  // square to its entry.
  const char* order[16] = {"b1", "g1", "c1", "f1", "a1", "h1", "d1", "e1",
                           "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2"};
  const Piece kinds[8] = {kKnight, kKnight, kBishop, kBishop, kRook, kRook, kQueen, kKing};
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(position.pieceList[kWhite][i].square, Sq(order[i])) << i;
    EXPECT_EQ(position.pieceList[kWhite][i].piece, (i < 8 ? kinds[i] : kPawn) | kWhite) << i;
    EXPECT_EQ(position.pieceIndex[Sq(order[i])], i);
  }
  // The low bit marks white, hence the | 1 on each kind. Every value is three times its code, so
  // the factor 3 can be applied to the sum of the codes.
  uint64_t expected = 8 * (kPawn | 1) + 2 * ((kKnight | 1) + (kBishop | 1) + (kRook | 1)) +
                      (kQueen | 1) + (kKing | 1);
  EXPECT_EQ(position.material[kWhite], expected * 3);
  EXPECT_EQ(textLetters.pieceLetters[kKnight | kWhite], 'N');
  EXPECT_EQ(textLetters.pieceLetters[kKnight], 'n');
  EXPECT_EQ(textLetters.pieceLetters[0], '#');
}

TEST(Keys, GeneratorMatchesDrand48) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows C library has no drand48; the Linux build compares with it";
#else
  for (uint32_t seed : {0u, 1u, 12345u, 4294967295u}) {
    SeedHashRandom(seed);
    // srand48 uses only the low 32 bits of its argument, so the largest seed gives the same
    // sequence whether long has 32 or 64 bits. The doubles are compared exactly, since both
    // generators must produce the same bits.
    srand48(static_cast<long>(seed));
    for (int i = 0; i < 1000; i++) ASSERT_EQ(HashRandom(), drand48()) << seed << " " << i;
  }
#endif
}

TEST(Keys, WordsInRangeAndUnique) {
  FixHashSeed(777);
  InitHashKeys();
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const HashKey& k = keyTables.knightHashTable[kWhite][MakeSquare(file, rank)];
      EXPECT_GE(k.key1, 1u);
      EXPECT_LE(k.key2, 4294967294u);
      // The key tested is itself in the tables, so meeting that one entry must not count as a
      // duplicate.
      EXPECT_TRUE(IsKeyUnique(k));
    }
  testing::internal::CaptureStdout();
  CheckHashKeys();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // A duplicate is reported for both keys.
  const HashKey saved = keyTables.pawnHashTable[kBlack][Sq("c3")];
  // Plants one key in two tables. CheckHashKeys must name both holders, the rook entry before the
  // pawn entry, rather than only the later one.
  keyTables.pawnHashTable[kBlack][Sq("c3")] = keyTables.rookHashTable[kWhite][Sq("a1")];
  testing::internal::CaptureStdout();
  CheckHashKeys();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: rookHashTable[ White ][ a1 ] not unique\nERROR: pawnHashTable[ Black ][ c3 ] "
            "not unique\n");
  // The key tables are global, so the planted duplicate has to go before another test uses them.
  keyTables.pawnHashTable[kBlack][Sq("c3")] = saved;
}

// Only knights move, so castling rights and en passant stay out of it and the two orders reach the
// same position with the same side to move. Keys are combined by XOR, which makes the order of the
// moves irrelevant.
TEST_F(PositionTest, TwoMoveOrdersGiveOneKey) {
  Place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const Move nf3{Sq("g1"), Sq("f3"), 0, 0, 0}, nc3{Sq("b1"), Sq("c3"), 0, 0, 0};
  const Move nf6{Sq("g8"), Sq("f6"), 0, 0, 0}, nc6{Sq("b8"), Sq("c6"), 0, 0, 0};
  MakeMove(nf3, OwnTextForm());
  MakeMove(nf6, OwnTextForm());
  MakeMove(nc3, OwnTextForm());
  MakeMove(nc6, OwnTextForm());
  const HashKey first = CurrentKey();
  // Back to the starting position, so that the second order begins where the first one did.
  for (int i = 0; i < 4; i++) UnmakeMove();
  MakeMove(nc3, OwnTextForm());
  MakeMove(nc6, OwnTextForm());
  MakeMove(nf3, OwnTextForm());
  MakeMove(nf6, OwnTextForm());
  EXPECT_TRUE(SameKey(first, CurrentKey()));
  ExpectConsistent();
}

TEST_F(PositionTest, DoublePushKeysAndEnPassantSquare) {
  Place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const HashKey before = CurrentKey();
  MakeMove(Move{Sq("e2"), Sq("e4"), 0, 0, kDoublePush}, OwnTextForm());
  // Index 1 is the state after the first ply; index 0 belongs to the position that was set up.
  EXPECT_EQ(history.enPassantSquare[1], Sq("e3"));
  EXPECT_EQ(history.lastIrreversiblePly[1], 1);
  HashKey expected = before;
  XorKey(expected, keyTables.pawnHashTable[kWhite][Sq("e2")]);
  XorKey(expected, keyTables.pawnHashTable[kWhite][Sq("e4")]);
  // The en-passant key is indexed by file, 5 for e. It enters the key after any double step, even
  // here, where no black pawn stands ready to take on e3.
  XorKey(expected, keyTables.enPassantHashTable[5]);
  XorKey(expected, keyTables.movedHash);
  EXPECT_TRUE(SameKey(expected, CurrentKey()));
  MakeMove(Move{Sq("g8"), Sq("f6"), 0, 0, 0}, OwnTextForm());
  // XOR with the same word a second time removes it: the reply ends the en-passant chance. The
  // movedHash word below is likewise switched at each ply, to tell the side to move.
  XorKey(expected, keyTables.enPassantHashTable[5]);
  XorKey(expected, keyTables.knightHashTable[kBlack][Sq("g8")]);
  XorKey(expected, keyTables.knightHashTable[kBlack][Sq("f6")]);
  XorKey(expected, keyTables.movedHash);
  EXPECT_TRUE(SameKey(expected, CurrentKey()));
  // The knight move can be reversed, so the mark stays at ply 1, where the pawn moved.
  EXPECT_EQ(history.lastIrreversiblePly[2], 1);
}

// The key of a quiet move or a capture is known before the move is made (the table entry
// is fetched in advance from it), here with an en-passant square that the move clears.
TEST_F(PositionTest, KeyAfterAPlainMoveIsKnownBeforeIt) {
  Place("rnbqkb1r/pppp1ppp/5n2/4p3/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 3");
  const Piece whitePawn = kPawn | kWhite;
  const Move moves[] = {{Sq("f6"), Sq("e4"), whitePawn, 0, kCapture},
                        {Sq("e5"), Sq("d4"), whitePawn, 0, kCapture},
                        {Sq("b8"), Sq("c6"), 0, 0, 0},
                        {Sq("d8"), Sq("e7"), 0, 0, 0}};
  // Each move is predicted, made and taken back, so all four start from the same position. The
  // capture e5xd4 takes the pawn on d4 itself, not on the en-passant square d3, and so counts as a
  // plain capture.
  for (const Move& move : moves) {
    const uint64_t predicted = PlainKeyAfter(KeyBeforeAnyMove(), move);
    MakeMove(move, OwnTextForm());
    EXPECT_EQ(CurrentKey().key1, predicted) << move.from << "-" << move.to;
    UnmakeMove();
  }
}

// Every kind of move is taken back exactly; a capture moves the victim's entry to the end.
TEST_F(PositionTest, MakeUnmakeRestoresEverything) {
  struct Case {
    const char* name;
    const char* fen;
    Move move;
  };
  // Black codes carry no colour bit, so a bare kPawn or kRook as the captured piece means a black
  // one.
  const Case cases[] = {
      {"quiet", "4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", {Sq("g1"), Sq("f3"), 0, 0, 0}},
      {"capture", "4k3/8/8/3p4/1r2P3/8/8/4K3 w - - 0 1", {Sq("e4"), Sq("d5"), kPawn, 0, kCapture}},
      {"en passant",
       "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1",
       {Sq("d5"), Sq("e6"), kPawn, 0, kCapture | kEnPassant}},
      {"short castling",
       "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       {Sq("e1"), Sq("g1"), 0, 0, kShortCastling}},
      {"long castling",
       "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
       {Sq("e8"), Sq("c8"), 0, 0, kLongCastling}},
      {"promotion",
       "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
       {Sq("b7"), Sq("b8"), 0, kKnight | kWhite, kPromotion}},
      {"capturing promotion",
       "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
       {Sq("b7"), Sq("a8"), kRook, kQueen | kWhite, kPromotion | kCapture}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.fen);
    // The piece values change after the position was set up, so both running sums are computed
    // anew before the snapshot; otherwise they would still rest on the old values.
    for (int code = 2; code < 128; code++)
      pieceWeights.pieceValue[code] = static_cast<uint16_t>(100 + code);
    SumEvalTables();
    RecountMaterial();
    const Snapshot before = TakeSnapshot();
    const PieceEntry lastBlack = position.pieceList[kBlack][position.pieceCount[kBlack] - 1];
    MakeMove(c.move, OwnTextForm());
    ExpectConsistent();
    UnmakeMove();
    EXPECT_TRUE(SameSnapshot(before, TakeSnapshot()));
    ExpectConsistent();
    // List order is checked apart from the snapshot, because taking back a capture may change it.
    // The victim must now be last, and the entry that was last before must be another piece, which
    // proves that the order really moved. En passant needs its own square: the victim stood on e5,
    // not on the target e6.
    if (c.move.captured && position.pieceCount[kBlack] > 1) {
      // The captured piece was appended again: it is now the last entry.
      const Square victimSquare = (c.move.flags & kEnPassant) ? Sq("e5") : c.move.to;
      EXPECT_EQ(position.pieceList[kBlack][position.pieceCount[kBlack] - 1].square, victimSquare);
      EXPECT_NE(lastBlack.square, victimSquare);
    }
  }
}

TEST_F(PositionTest, IncrementalTermsOfCastlingCapturesAndPromotion) {
  Place("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  SumEvalTables();
  const int16_t* rook = pieceWeights.evalTable[kWhite][3];
  const int16_t* king = pieceWeights.evalTable[kWhite][5];
  int16_t before = position.pieceSquareSum[kWhite];
  MakeMove(Move{Sq("e1"), Sq("g1"), 0, 0, kShortCastling}, OwnTextForm());
  // Castling moves two pieces and adds a bonus, 40 for the short side and 20 for the long. With
  // the table values from SetUp the king gains 19 - 5 = 14 and the rook gives -14 - 0 = -14, so
  // the sum rises by exactly 40.
  EXPECT_EQ(position.pieceSquareSum[kWhite],
            before + king[Sq("g1")] - king[Sq("e1")] + rook[Sq("f1")] - rook[Sq("h1")] + 40);
  EXPECT_EQ(history.castlingRights[1], kBlackShort | kBlackLong);
  UnmakeMove();
  MakeMove(Move{Sq("e1"), Sq("c1"), 0, 0, kLongCastling}, OwnTextForm());
  EXPECT_EQ(position.pieceSquareSum[kWhite],
            before + king[Sq("c1")] - king[Sq("e1")] + rook[Sq("d1")] - rook[Sq("a1")] + 20);
  UnmakeMove();
  // A rook taken on a8 removes black's long right although White moved.
  const int16_t blackBefore = position.pieceSquareSum[kBlack];
  MakeMove(Move{Sq("a1"), Sq("a8"), kRook, 0, kCapture}, OwnTextForm());
  // Both long rights go with one move: white's because the rook left a1, black's because its rook
  // on a8 was taken.
  EXPECT_EQ(history.castlingRights[1], kWhiteShort | kBlackShort);
  // Black's sum loses the value of the taken rook and one point more. With the table giving -16
  // for a8, the sum goes up by 16 - 1 = 15.
  EXPECT_EQ(position.pieceSquareSum[kBlack],
            blackBefore - pieceWeights.evalTable[kBlack][3][Sq("a8")] - 1);
}

TEST_F(PositionTest, MoveTexts) {
  struct Case {
    const char* fen;
    Move move;
    int engine, force;
    const char* text;
  };
  // The engine's own moves outside force mode show x for a capture and castling with the letter O;
  // the opponent's show a hyphen and zeros. In force mode castling is written by its squares. A
  // promotion letter takes the place of the closing blank and is a capital for black too.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
       {Sq("e2"), Sq("e4"), 0, 0, kDoublePush},
       kBlack,
       0,
       " e2-e4 "},
      {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1",
       {Sq("f3"), Sq("e5"), kPawn, 0, kCapture},
       kWhite,
       0,
       "Nf3xe5 "},
      {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1",
       {Sq("f3"), Sq("e5"), kPawn, 0, kCapture},
       kBlack,
       0,
       "Nf3-e5 "},
      {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1",
       {Sq("f3"), Sq("e5"), kPawn, 0, kCapture},
       kWhite,
       1,
       "Nf3-e5 "},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1",
       {Sq("e7"), Sq("e8"), 0, kQueen | kWhite, kPromotion},
       kBlack,
       0,
       " e7-e8Q"},
      {"4k3/8/8/8/8/8/4p3/K7 b - - 0 1",
       {Sq("e2"), Sq("e1"), 0, kKnight, kPromotion},
       kBlack,
       0,
       " e2-e1N"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       {Sq("e1"), Sq("g1"), 0, 0, kShortCastling},
       kWhite,
       0,
       "  O-O  "},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       {Sq("e1"), Sq("c1"), 0, 0, kLongCastling},
       kWhite,
       0,
       " O-O-O "},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       {Sq("e1"), Sq("g1"), 0, 0, kShortCastling},
       kBlack,
       0,
       "  0-0  "},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
       {Sq("e8"), Sq("c8"), 0, 0, kLongCastling},
       kWhite,
       0,
       " 0-0-0 "},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       {Sq("e1"), Sq("g1"), 0, 0, kShortCastling},
       kBlack,
       1,
       "  e1-g1  "},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
       {Sq("e8"), Sq("c8"), 0, 0, kLongCastling},
       kWhite,
       1,
       " e8-c8 "},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       {Sq("e1"), Sq("g1"), 0, 0, kShortCastling},
       kWhite,
       1,
       "Ke1-g1 "},
  };
  for (const Case& c : cases) {
    Place(c.fen);
    // Set before formatting because OwnTextForm takes the style from these two globals: the three
    // Nf3 cases differ in nothing else.
    play.engineSide = static_cast<uint8_t>(c.engine);
    play.forceMode = c.force;
    char text[kMoveTextSize];
    FormatMoveText(c.move, text, OwnTextForm());
    EXPECT_STREQ(text, c.text) << c.fen;
  }
}

// The nine characters of this force-mode castling text and a terminator need ten bytes, so
// CopyPathText drops the blanks and stores five characters. A seven-character text fits with its
// terminator and keeps its blanks. The fill with z makes a missing terminator show up.
TEST(PathText, NineCharacterCastlingFitsEightBytes) {
  PathMove node;
  memset(node.text, 'z', sizeof node.text);
  CopyPathText(node.text, "  e1-g1  ");
  EXPECT_STREQ(node.text, "e1-g1");
  CopyPathText(node.text, " e2-e4 ");
  EXPECT_STREQ(node.text, " e2-e4 ");
}

TEST_F(PositionTest, HistoryTextCache) {
  Place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const Move e4{Sq("e2"), Sq("e4"), 0, 0, kDoublePush}, e5{Sq("e7"), Sq("e5"), 0, 0, kDoublePush};
  MakeMove(e4, OwnTextForm());
  MakeMove(e5, OwnTextForm());
  EXPECT_STREQ(history.historyText[1], " e7-e5 ");
  UnmakeMove();
  UnmakeMove();
  // Taking moves back leaves their texts and the length in place, so the line can still be
  // followed forward again.
  EXPECT_EQ(history.historyLength, 2);
  MakeMove(e4, OwnTextForm());  // the same move again keeps the recorded continuation
  EXPECT_EQ(history.historyLength, 2);
  UnmakeMove();
  MakeMove(Move{Sq("d2"), Sq("d4"), 0, 0, kDoublePush}, OwnTextForm());
  // A different move at the first ply replaces its text and cuts off what was recorded after it,
  // since the old reply belongs to another game.
  EXPECT_EQ(history.historyLength, 1);
  EXPECT_STREQ(history.historyText[0], " d2-d4 ");
}

TEST(Fen, RejectsUnsoundPositions) {
  // In order: no text, seven ranks, a rank of nine squares, no white king, an unknown side, an
  // unknown piece letter, a pawn on the first rank, the side not to move in check, and 19 white
  // pieces where a list holds 16.
  const char* bad[] = {
      "",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
      "4k3/8/8/8/8/8/8/4K2P w - - 0 1",
      "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
      "QQQQQQQQ/QQQQQQQQ/QQk5/8/8/8/8/4K3 w - - 0 1",
  };
  char error[128];
  for (const char* fen : bad) EXPECT_FALSE(SetupFromFen(fen, error, sizeof error)) << fen;
}

TEST(StartUp, QuitPrintsBannerNoticeAndTerminates) {
  EngineRun run = RunEngine("quit\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(
      Contains(run.output, "\nTorvane chess engine v1.40 QT\n------------------------------\n"));
  EXPECT_TRUE(Contains(
      run.output,
      "\n--------\n\nThis version of Torvane is Winboard only!.\n\nIt must be loaded into a "
      "Winboard compatible\n\nchess gui interface.\n\nType 'quit' to terminate\n\n\n> \n> "
      "\ntorvane terminating!\n"));
  // The allocation report belongs to the end of the input, as the next test shows; the quit
  // command ends the program without it.
  EXPECT_FALSE(Contains(run.output, "Allocated"));
}

TEST(StartUp, EndOfInputReportsAllocationsAndEmptyLinesAreSilent) {
  EngineRun run = RunEngine("\n   \n");
  EXPECT_EQ(run.exitCode, 0);
  // The tail begins before the prompt and runs to the end of the output, so anything printed for
  // the empty or the blank line would break the match.
  const std::string tail =
      "Type 'quit' to terminate\n\n\n> Allocated move lists: 0\nAllocated path moves: 0\n";
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
}

namespace {

// A recycled block goes back out only for a request of its own size: a shorter block
// handed to a longer list would be overrun.
TEST(RecycledBlocks, ABlockServesOnlyItsOwnSize) {
  void* three = TakeBlock(3);
  void* five = TakeBlock(5);
  GiveBackBlock(three, 3);
  GiveBackBlock(five, 5);
  void* again = TakeBlock(5);
  EXPECT_EQ(again, five);
  // No block of size 4 was given back, so this must be a new one although the block of size 3 is
  // still waiting. The next request for 3 then proves that it was kept.
  void* other = TakeBlock(4);
  EXPECT_NE(other, three);
  EXPECT_EQ(TakeBlock(3), three);
  // Later blocks of a size come back last in, first out.
  void* first = TakeBlock(7);
  void* second = TakeBlock(7);
  GiveBackBlock(first, 7);
  GiveBackBlock(second, 7);
  EXPECT_EQ(TakeBlock(7), second);
  EXPECT_EQ(TakeBlock(7), first);
  // The repeated requests returned the same blocks again, so these five pointers cover everything
  // taken, each once. All of them are out at this point, so freeing them leaves no dead block
  // waiting to be handed out.
  for (void* block : {three, five, other, first, second}) free(block);
}

}  // namespace
