// Board diagram, undo and remove, edit mode: unit tests on the global position and
// sessions of the engine binary.
#include "protocol/display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "blackbox.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/position.h"
#include "protocol/clock.h"
#include "protocol/commands.h"
#include "protocol/gameend.h"
#include "protocol/input.h"
#include "protocol/loop.h"
#include "protocol/moveinput.h"
#include "protocol/session.h"
#include "protocol/setup.h"
#include "protocol/turn.h"
#include "search/game.h"
#include "search/search.h"

namespace {

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

void SetUpFen(const char* fen) {
  char error[128] = "";
  ASSERT_TRUE(SetupFromFen(fen, error, sizeof error)) << error;
}

template <typename F>
std::string Capture(F action) {
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

// The key part of the state line as PrintBoard writes it.
std::string KeyText() {
  char text[64];
  const uint64_t key1 = CurrentKey().key1;
  snprintf(text, sizeof text, "\t(%lx,%lx)", static_cast<unsigned long>(key1 & 0xffffffffu),
           static_cast<unsigned long>(key1 >> 32));
  return text;
}

const char* const kStartDiagram =
    "\n+--------------------------+\n"
    "8 |:r: n :b: q :k: b :n: r |\n"
    "7 | p :p: p :p: p :p: p :p:|\n"
    "6 |:::   :::   :::   :::   |\n"
    "5 |   :::   :::   :::   :::|\n"
    "4 |:::   :::   :::   :::   |\n"
    "3 |   :::   :::   :::   :::|\n"
    "2 |:P: P :P: P :P: P :P: P |\n"
    "1 | R :N: B :Q: K :B: N :R:|\n"
    "+--------------------------+\n"
    "    A  B  C  D  E  F  G  H\n";

// Plays a move given by its squares, taking flags and capture from the board.
void Play(Square from, Square to, uint8_t flags = 0) {
  Move move{from, to, position.board[to], 0,
            static_cast<uint8_t>(flags | (position.board[to] ? kCapture : 0))};
  MakeMove(move, OwnTextForm());
}

// Feeds `script` to the edit reader, then puts standard input back.
std::string Edit(const std::string& script, int mover = kWhite) {
  // A temporary file rather than fmemopen, which the Windows C library lacks.
  FILE* stream = tmpfile();
  fwrite(script.data(), 1, script.size(), stream);
  rewind(stream);
  input.inputStream = stream;
  std::string output = Capture([mover] { EditPosition(mover); });
  input.inputStream = stdin;
  fclose(stream);
  return output;
}

class Display : public testing::Test {
 protected:
  void SetUp() override {
    FixHashSeed(11);
    play.engineSide = kBlack;
    play.forceMode = 0;
    searchRun.stopSearch = 0;
    play.gameReady = false;
  }
};

TEST_F(Display, BoardOfTheStartingPosition) {
  SetUpFen(kStartFen);
  const std::string diagram = Capture([] { PrintBoard(); });
  EXPECT_EQ(diagram, "WTM\tWS WL BS BL 7130+0 7130+0" + KeyText() + kStartDiagram);
}

TEST_F(Display, StateLineShowsEnPassantSideAndSignedSums) {
  SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKB1R b Qk e3 0 1");
  position.pieceSquareSum[kWhite] = -17;
  position.pieceSquareSum[kBlack] = 42;
  const std::string diagram = Capture([] { PrintBoard(); });
  const std::string firstLine = diagram.substr(0, diagram.find('\n'));
  EXPECT_EQ(firstLine, "BTM\te3\tWL BS 6830-17 7130+42" + KeyText());
  EXPECT_NE(diagram.find("1 | R :N: B :Q: K :B:   :R:|\n"), std::string::npos) << diagram;
  EXPECT_NE(diagram.find("4 |:::   :::   :P:   :::   |\n"), std::string::npos) << diagram;
}

TEST_F(Display, UndoNumbersMovesFromTheSideThatBegan) {
  struct Case {
    const char* fen;
    const char* count;
    const char* expected;
    int plyAfter;
  };
  // Both games play e-pawn double steps and then Nf3 (white) or Nc6 (black) when
  // there is a third ply.
  const Case cases[] = {
      {kStartFen, "5", "Undoing move 2.Ng1-f3 \nUndoing move 1... e7-e5 \nUndoing move 1. e2-e4 \n",
       0},
      {kStartFen, "", "Undoing move 2.Ng1-f3 \n", 2},
      {kStartFen, "2", "Undoing move 2.Ng1-f3 \nUndoing move 1... e7-e5 \n", 1},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "3",
       "Undoing move 2...Nb8-c6 \nUndoing move 2. e2-e4 \nUndoing move 1... e7-e5 \n", 0},
      {kStartFen, "0", "", 3},
      {kStartFen, "-4", "", 3},
      {kStartFen, "x", "", 3},
  };
  for (const Case& c : cases) {
    SetUpFen(c.fen);
    const bool whiteFirst = position.sideToMove == kWhite;
    const Square e2 = MakeSquare(5, 2), e4 = MakeSquare(5, 4);
    const Square e7 = MakeSquare(5, 7), e5 = MakeSquare(5, 5);
    if (whiteFirst) {
      Play(e2, e4, kDoublePush);
      Play(e7, e5, kDoublePush);
      Play(MakeSquare(7, 1), MakeSquare(6, 3));
    } else {
      Play(e7, e5, kDoublePush);
      Play(e2, e4, kDoublePush);
      Play(MakeSquare(2, 8), MakeSquare(3, 6));
    }
    const std::string output = Capture([&] { UndoMoves(c.count); });
    EXPECT_EQ(output, c.expected) << c.fen << " undo " << c.count;
    EXPECT_EQ(history.ply, c.plyAfter) << c.count;
    EXPECT_EQ(play.forceMode, 0) << "undo leaves force mode alone";
    char why[128] = "";
    EXPECT_TRUE(PositionIsConsistent(why, sizeof why)) << why;
  }
}

TEST_F(Display, UndoWithoutMovesStopsPlay) {
  SetUpFen(kStartFen);
  play.engineSide = kWhite;
  EXPECT_EQ(Capture([] { UndoMoves(""); }), "Error: no moves to take back\n");
  EXPECT_EQ(play.engineSide, kBlack);
  EXPECT_EQ(play.forceMode, 1);
  EXPECT_EQ(searchRun.stopSearch, 1);
}

TEST_F(Display, PlacePieceTextRefusesBadTexts) {
  struct Case {
    const char* text;
    const char* error;  // empty when the piece is placed
    Square square;
    Piece piece;
  };
  const Case cases[] = {
      {"WKe1", "", MakeSquare(5, 1), kKing | kWhite},
      {"bqd8", "", MakeSquare(4, 8), kQueen | kBlack},
      {"Wa2", "", MakeSquare(1, 2), kPawn | kWhite},
      {"BPh7", "", MakeSquare(8, 7), kPawn | kBlack},
      {"BNG8", "", MakeSquare(7, 8), kKnight | kBlack},
      {"XKe2", "Error: Unknown color in piece 'XKe2'\n", 0, 0},
      {"WXe2", "Error: unknown piece in piece 'WXe2'\n", 0, 0},
      {"WKe1", "Error: wrong square in piece 'WKe1'\n", 0, 0},
      {"WRi1", "Error: wrong square in piece 'WRi1'\n", 0, 0},
      {"WRa9", "Error: wrong square in piece 'WRa9'\n", 0, 0},
      {"WR", "Error: wrong square in piece 'WR'\n", 0, 0},
      {"W", "Error: unknown piece in piece 'W'\n", 0, 0},
      {"WKd2", "Error: second king in piece 'WKd2'\n", 0, 0},
  };
  ClearBoard();
  for (const Case& c : cases) {
    play.forceMode = 0;
    const int before = position.pieceCount[kWhite] + position.pieceCount[kBlack];
    EXPECT_EQ(Capture([&] { PlacePieceText(c.text); }), c.error) << c.text;
    if (c.error[0] == '\0') {
      EXPECT_EQ(position.board[c.square], c.piece) << c.text;
      EXPECT_EQ(play.forceMode, 0) << c.text;
    } else {
      EXPECT_EQ(position.pieceCount[kWhite] + position.pieceCount[kBlack], before) << c.text;
      EXPECT_EQ(play.forceMode, 1) << c.text;
    }
  }
}

TEST_F(Display, SeventeenthPieceIsRefusedWithoutOverflow) {
  ClearBoard();
  for (int file = 1; file <= 8; file++) {
    char text[5] = {'W', 'P', static_cast<char>('a' + file - 1), '2', '\0'};
    PlacePieceText(text);
    text[3] = '3';
    PlacePieceText(text);
  }
  ASSERT_EQ(position.pieceCount[kWhite], 16);
  EXPECT_EQ(Capture([] { PlacePieceText("WKe1"); }), "Error: too many pieces in piece 'WKe1'\n");
  EXPECT_EQ(position.pieceCount[kWhite], 16);
  EXPECT_EQ(position.board[MakeSquare(5, 1)], kEmpty);
  EXPECT_EQ(position.pieceCount[kBlack], 0) << "the overflow must not spill into black's list";
  EXPECT_EQ(play.forceMode, 1);
}

TEST_F(Display, EditPlacesPiecesAndReportsBadLines) {
  const std::string output = Edit("#\nKe1\nPa9\nXa1\nc\nKe8\nKe8\n.\n");
  EXPECT_EQ(position.board[kE1], kKing | kWhite);
  EXPECT_EQ(position.board[kE8], kKing | kBlack);
  EXPECT_EQ(position.pieceCount[kWhite] + position.pieceCount[kBlack], 2);
  EXPECT_NE(output.find("Error: wrong square in piece 'BKe8'\n"), std::string::npos) << output;
  EXPECT_NE(output.find("WTM\t"), std::string::npos);
  EXPECT_NE(output.find("1 |   :::   ::: K :::   :::|\n"), std::string::npos) << output;
  EXPECT_NE(output.find("8 |:::   :::   :k:   :::   |\n"), std::string::npos) << output;
  EXPECT_EQ(play.forceMode, 1);
  EXPECT_EQ(modes.positionEdited, 1);
  EXPECT_TRUE(play.gameReady) << "an error in a line does not make the position unplayable";
  EXPECT_EQ(position.sideToMove, kWhite);
  EXPECT_EQ(history.ply, 0);
}

TEST_F(Display, EditGrantsOnlyRightsWithKingAndRookAtHome) {
  struct Case {
    const char* script;
    uint8_t rights;
    const char* rightsText;
  };
  const Case cases[] = {
      {"Ke1\nRa1\nRh1\nc\nKe8\nRa8\nRh8\n.\n", kAllCastling, "WS WL BS BL "},
      {"Ke1\nRa2\nRh1\nc\nKe8\nRa8\n.\n", kWhiteShort | kBlackLong, "WS BL "},
      {"Kf1\nRa1\nRh1\nc\nKe8\nRh8\nRa7\n.\n", kBlackShort, "BS "},
      {"Ke1\nc\nKe8\nRh1\n.\n", 0, ""},  // a black rook in white's corner
  };
  for (const Case& c : cases) {
    const std::string output = Edit(c.script);
    EXPECT_EQ(history.castlingRights[0], c.rights) << c.script;
    EXPECT_TRUE(
        std::regex_search(output, std::regex(std::string("WTM\t") + c.rightsText + "[0-9]")))
        << output;
    EXPECT_TRUE(SameKey(CurrentKey(), KeyFromScratch())) << "the key holds exactly the rights";
    char why[128] = "";
    EXPECT_TRUE(PositionIsConsistent(why, sizeof why)) << why;
  }
}

TEST_F(Display, EditRefusesPositionsThatCannotBePlayed) {
  struct Case {
    const char* script;
    int blackFirst;
    const char* error;
  };
  const Case cases[] = {
      {"Ke1\n.\n", 0, "Error: the position needs one king of each colour\n"},
      {"Qd1\nc\nKe8\n.\n", 0, "Error: the position needs one king of each colour\n"},
      {"Ke1\nKe2\nc\nKe8\n.\n", 0, "Error: second king in piece 'WKe2'\n"},
      // White to move cannot be allowed to take the black king.
      {"Ke1\nQe7\nc\nKe8\n.\n", 0, "Error: the side not to move is in check\n"},
      {"Ke1\nc\nKe8\nRe5\n.\n", 1, "Error: the side not to move is in check\n"},
  };
  for (const Case& c : cases) {
    play.forceMode = 0;
    play.gameReady = true;
    const std::string output = Edit(c.script, c.blackFirst ? kBlack : kWhite);
    EXPECT_NE(output.find(c.error), std::string::npos) << c.script << output;
    EXPECT_NE(output.find(c.blackFirst ? "BTM\t" : "WTM\t"), std::string::npos)
        << "the board is still shown, with the side to move";
    if (std::string(c.error).find("second king") == std::string::npos) {
      EXPECT_FALSE(play.gameReady) << c.script;
    }
    EXPECT_EQ(play.forceMode, 1) << c.script;
  }
  // The same checks pass a sound position, with either side to move.
  Edit("Ke1\nQe7\nc\nKe8\n.\n", kBlack);
  EXPECT_TRUE(play.gameReady) << "black to move may be in check";
  play.forceMode = 0;
  Edit("Ke1\nc\nKe8\nRe5\n.\n");
  EXPECT_TRUE(play.gameReady) << "white to move may be in check";
  EXPECT_EQ(play.forceMode, 0);
}

// ---- Sessions of the engine binary ----

// The first board diagram in `output`, with its key replaced by "KEY".
std::string FirstBoard(const std::string& output) {
  const size_t start = output.find("TM\t");
  if (start == std::string::npos) return "";
  const size_t end = output.find("    A  B  C  D  E  F  G  H\n", start);
  if (end == std::string::npos) return "";
  const std::string diagram = output.substr(start - 1, end + 27 - (start - 1));
  return std::regex_replace(diagram, std::regex("\\t\\([0-9a-f]+,[0-9a-f]+\\)"), "\tKEY");
}

TEST(DisplaySession, BoardBeforeTheFirstMoveAfterNew) {
  const EngineRun run = RunEngine("xboard\nnew\nst 1\ngo\n");
  // The search has summed the piece-square tables by then; the material and the
  // diagram are fixed.
  const std::string diagram = FirstBoard(run.output);
  EXPECT_TRUE(std::regex_search(
      diagram, std::regex("^WTM\tWS WL BS BL 7130[+-][0-9]+ 7130[+-][0-9]+\tKEY\n")))
      << run.output;
  EXPECT_EQ(diagram.substr(diagram.find('\n')), kStartDiagram) << run.output;
  EXPECT_NE(run.output.find("\nmove "), std::string::npos);
}

TEST(DisplaySession, UndoAndRemoveInForceMode) {
  const EngineRun run =
      RunEngine("xboard\nnew\nforce\ne2e4\ne7e5\ng1f3\nundo\nremove\nundo\nundo\n");
  EXPECT_TRUE(Contains(run.output,
                       "Undoing move 2. g1-f3 \n"
                       "Undoing move 1... e7-e5 \n"
                       "Undoing move 1. e2-e4 \n"
                       "Error: no moves to take back\n"))
      << run.output;
}

TEST(DisplaySession, EditShowsThePositionAndRefusesBadLines) {
  const EngineRun run = RunEngine("xboard\nnew\nforce\nedit\n#\nKe1\nc\nKe8\nKe8\nPa9\nXa1\n.\n");
  EXPECT_TRUE(Contains(run.output, "Error: wrong square in piece 'BKe8'\n")) << run.output;
  EXPECT_EQ(FirstBoard(run.output),
            "WTM\t3200+0 3200+0\tKEY\n"
            "+--------------------------+\n"
            "8 |:::   :::   :k:   :::   |\n"
            "7 |   :::   :::   :::   :::|\n"
            "6 |:::   :::   :::   :::   |\n"
            "5 |   :::   :::   :::   :::|\n"
            "4 |:::   :::   :::   :::   |\n"
            "3 |   :::   :::   :::   :::|\n"
            "2 |:::   :::   :::   :::   |\n"
            "1 |   :::   ::: K :::   :::|\n"
            "+--------------------------+\n"
            "    A  B  C  D  E  F  G  H\n");
  EXPECT_FALSE(Contains(run.output, "Error: wrong square in piece 'WPa9'"));
}

// xboard sets up a black-to-move position with force, a2a3, edit: the GUI's next move
// is black's and must be played.
TEST(DisplaySession, BlackToMoveAfterEditAcceptsBlacksMove) {
  const EngineRun run =
      RunEngine("xboard\nnew\nforce\na2a3\nedit\n#\nKe1\nPd2\nc\nKe8\nPe7\n.\ne7e5\nundo\n");
  EXPECT_TRUE(Contains(run.output, "Undoing move 1... e7-e5 \n")) << run.output;
}

// xboard's set-up of r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/1PPP1PPP/RNBQKB1R b KQkq - 1 3
// (black to move, no white pawn on a2), line for line as xboard 4.9.1 sends it to an
// engine without setboard: black (with force after it) marks black to move, then edit.
constexpr const char* kBlackToMoveSetUp =
    "force\nblack\nforce\nedit\n#\nPe4\nNf3\nPb2\nPc2\nPd2\nPf2\nPg2\nPh2\nRa1\nNb1\n"
    "Bc1\nQd1\nKe1\nBf1\nRh1\nc\nRa8\nBc8\nQd8\nKe8\nBf8\nNg8\nRh8\nPa7\nPb7\nPc7\n"
    "Pd7\nPf7\nPg7\nPh7\nNc6\nPe5\n.\n";

// The side shown by the diagram that follows the engine's move (the position it moved in).
std::string SideOfTheEngineMove(const std::string& output) {
  const size_t move = output.find("\nmove ");
  if (move == std::string::npos) return "no move";
  const size_t side = output.find("TM\t", move);
  return side == std::string::npos ? "no diagram" : output.substr(side - 1, 3);
}

TEST(DisplaySession, SetUpPositionsKeepTheSideTheGuiMeant) {
  const std::string start = "xboard\nprotover 2\nnew\nlevel 0 0:20 1\npost\nhard\n";
  struct Case {
    const char* name;
    std::string script;
    const char* editDiagram;  // side shown after the edit
    const char* engineMoves;  // side of the engine's move
    const char* boardAfter;   // a line of the diagram shown with the engine's move
  };
  const Case cases[] = {
      // The opponent (black) moves first; the engine answers for white.
      {"engine white",
       start + kBlackToMoveSetUp +
           "computer\nname fairymax\ntime 2000\notim 2000\n"
           "f8d6\nwhite\ngo\n",
       "BTM", "WTM", "6 |:::   :n: b :::   :::   |\n"},
      // The engine has black and moves first.
      {"engine black",
       start + kBlackToMoveSetUp +
           "computer\nname fairymax\nwhite\ntime 1500\n"
           "otim 1500\nblack\ngo\n",
       "BTM", "BTM", "3 |   :::   :::   :N:   :::|\n"},
      // With a white pawn on a2 xboard plays a2a3 instead of sending black.
      {"a2a3 mark", start + "force\na2a3\nedit\n#\nPa2\nPe4\nKe1\nc\nPe7\nKe8\n.\ngo\n", "BTM",
       "BTM", "2 |:P:   :::   :::   :::   |\n"},
      // black followed by anything but force is no mark: edit keeps the side to move,
      // black's after e2e4.
      {"black then a move", start + "force\nblack\ne2e4\nedit\n#\nPe2\nKe1\nc\nPe7\nKe8\n.\ngo\n",
       "BTM", "BTM", "2 |:::   :::   :P:   :::   |\n"},
      {"white to move stays so", start + "force\nedit\n#\nPe2\nKe1\nc\nPe7\nKe8\n.\ngo\n", "WTM",
       "WTM", "7 |   :::   ::: p :::   :::|\n"},
      // PyChess marks black to move with a2a3 wherever the game stands: here it is no
      // legal move (white to move, the a-pawn gone), and still the mark.
      {"PyChess's a2a3 mark",
       start + "force\na2a4\ne7e5\nforce\nforce\na2a3\nedit\n#\nPa4\nKe1\nc\nPe5\nKe8\n.\ngo\n",
       "BTM", "BTM", "4 |:P:   :::   :::   :::   |\n"},
  };
  for (const Case& c : cases) {
    const EngineRun run = RunEngine(c.script);
    const size_t edit = run.output.find("TM\t");
    ASSERT_NE(edit, std::string::npos) << c.name << run.output;
    EXPECT_EQ(run.output.substr(edit - 1, 3), c.editDiagram) << c.name;
    EXPECT_EQ(SideOfTheEngineMove(run.output), c.engineMoves) << c.name << run.output;
    const size_t move = run.output.find("\nmove ");
    EXPECT_NE(run.output.find(c.boardAfter, move == std::string::npos ? 0 : move),
              std::string::npos)
        << c.name << run.output;
  }
}

TEST(DisplaySession, CastlingAfterEditMovesARealRook) {
  // Only white's short castling has its rook at home; e1c1 must find no move and
  // e1g1 must bring the h1 rook to f1.
  const EngineRun run =
      RunEngine("xboard\nnew\nforce\nedit\nKe1\nRh1\nc\nKe8\nPa7\n.\ne1c1\ne1g1\nsd 1\ngo\n");
  EXPECT_TRUE(Contains(run.output, "WTM\tWS 3700+0 3300+0\t")) << run.output;
  const size_t turn = run.output.find("BTM\t");
  ASSERT_NE(turn, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("1 |   :::   :::   :R: K :::|\n", turn), std::string::npos)
      << run.output;
}

TEST(DisplaySession, ImpossiblePositionIsNeverSearched) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"xboard\nnew\nforce\nedit\nKe1\nQe7\nc\nKe8\n.\ngo\n",
       "Error: the side not to move is in check\n"},
      {"xboard\nnew\nedit\nKe1\nQd1\n.\nanalyze\n",
       "Error: the position needs one king of each colour\n"},
      {"xboard\nnew\nforce\nedit\nKe1\nQe7\nc\nKe8\n.\ne1d1\ne8d8\ngo\n",
       "Error: the side not to move is in check\n"},
  };
  for (const Case& c : cases) {
    const EngineRun run = RunEngine(c.script);
    EXPECT_TRUE(Contains(run.output, c.error)) << run.output;
    EXPECT_FALSE(Contains(run.output, "\nmove ")) << run.output;
    EXPECT_EQ(run.exitCode, 0);
  }
  // A sound edit or new makes the engine play again.
  const EngineRun again =
      RunEngine("xboard\nnew\nforce\nedit\nKe1\nQe7\nc\nKe8\n.\nnew\nst 1\ngo\n");
  EXPECT_TRUE(Contains(again.output, "\nmove ")) << again.output;
}

}  // namespace
