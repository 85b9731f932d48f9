// Material values, piece-square tables, the structure score and the game phase.
#include "eval/evaltables.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "engine/makemove.h"
#include "engine/position.h"

EvalState evalState;

// Eight rows of eight values, columns for files a..h. Row 1 stands for the rank
// farthest from the owner, row 8 for the owner's back rank (see StoredRow).
struct SquareTable {
  int16_t value[8][8];
};

static constexpr SquareTable pawnTableMiddlegame = {{
    {45, 45, 45, 45, 45, 45, 45, 45},
    {40, 40, 40, 40, 40, 40, 40, 40},
    {35, 35, 35, 35, 35, 35, 35, 35},
    {30, 30, 30, 30, 30, 30, 30, 30},
    {25, 25, 25, 45, 45, 25, 25, 25},
    {20, 20, 20, 25, 25, 20, 20, 20},
    {15, 15, 15, 15, 15, 15, 15, 15},
    {0, 0, 0, 0, 0, 0, 0, 0},
}};

static constexpr SquareTable pawnTableEndgame = {{
    {95, 65, 65, 65, 65, 65, 65, 95},
    {85, 60, 60, 60, 60, 60, 60, 85},
    {75, 55, 55, 55, 55, 55, 55, 75},
    {65, 50, 50, 50, 50, 50, 50, 60},
    {55, 45, 45, 45, 45, 45, 45, 55},
    {35, 30, 30, 30, 30, 30, 35, 35},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
}};

static constexpr SquareTable knightTable = {{
    {-29, -19, -19, -9, -9, -19, -19, -29},
    {1, 12, 18, 22, 22, 18, 12, 1},
    {1, 14, 23, 27, 27, 23, 14, 1},
    {1, 14, 23, 28, 28, 23, 14, 1},
    {1, 12, 21, 24, 24, 21, 12, 1},
    {1, 2, 19, 17, 17, 19, 2, 1},
    {1, 2, 2, 2, 2, 2, 2, 1},
    {-19, -19, -19, -19, -19, -19, -19, -19},
}};

static constexpr SquareTable bishopTable = {{
    {0, 0, 2, 4, 4, 2, 0, 0},
    {0, 8, 6, 8, 8, 6, 8, 0},
    {2, 6, 12, 10, 10, 12, 6, 2},
    {4, 8, 10, 16, 16, 10, 8, 4},
    {4, 8, 10, 16, 16, 10, 8, 4},
    {2, 6, 12, 10, 10, 12, 6, 2},
    {0, 8, 6, 8, 8, 6, 8, 0},
    {0, 0, 2, 4, 4, 2, 0, 0},
}};

static constexpr SquareTable rookTable = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 4, 4, 6, 6, 4, 4, 0},
    {0, 4, 4, 6, 6, 4, 4, 0},
    {0, 4, 6, 8, 8, 6, 4, 0},
    {0, 4, 6, 8, 8, 6, 4, 0},
    {0, 4, 4, 6, 6, 4, 4, 0},
    {0, 0, 4, 4, 4, 4, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
}};

static constexpr SquareTable queenTableMiddlegame = {{
    {0, 0, 2, 4, 4, 2, 0, 0},
    {0, -18, -16, -18, -18, -16, -18, 0},
    {-12, -16, -12, -10, -10, -12, -16, -12},
    {-14, -18, -10, -16, -16, -10, -18, -14},
    {-14, -18, -10, -16, -16, -10, -18, -14},
    {-12, -16, -12, -10, -10, -12, -16, -12},
    {0, 8, 6, 8, 8, 6, 8, 0},
    {0, 0, 2, 4, 4, 2, 0, 0},
}};

// In the endgame the queen is placed as a bishop is: towards the centre.
static constexpr const SquareTable& queenTableEndgame = bishopTable;

static constexpr SquareTable kingTableMiddlegame = {{
    {30, 40, 40, 0, 0, 40, 40, 30},
    {-10, 10, -10, -10, -10, -10, -10, -10},
    {-10, 10, -10, -10, -10, -10, -10, -10},
    {-10, 10, -10, -10, -10, -10, -10, -10},
    {-10, 10, -10, -10, -10, -10, -10, -10},
    {-10, 10, -10, -10, -10, -10, -10, -10},
    {-10, 10, -10, -10, -10, -10, -10, -10},
    {30, 40, 40, 0, 0, 40, 40, 30},
}};

static constexpr SquareTable kingTableEndgame = {{
    {0, 0, 5, 7, 7, 5, 3, 1},
    {2, 5, 8, 11, 11, 8, 5, 2},
    {4, 7, 11, 16, 16, 11, 7, 4},
    {4, 7, 11, 16, 16, 11, 7, 4},
    {4, 7, 11, 16, 16, 11, 7, 4},
    {4, 7, 11, 16, 16, 11, 7, 4},
    {2, 5, 8, 11, 11, 8, 5, 2},
    {1, 3, 5, 7, 7, 5, 3, 1},
}};

// Working copies of the scaled tables; they start equal to the stored values, and
// the endgame pair stays unscaled until the first scaling in the endgame phase.
static struct ScaledTables {
  SquareTable pawnMiddlegameScaled = pawnTableMiddlegame;
  SquareTable pawnEndgameScaled = pawnTableEndgame;
  SquareTable rookScaled = rookTable;
  SquareTable kingMiddlegameScaled = kingTableMiddlegame;
  SquareTable kingEndgameScaled = kingTableEndgame;
} scaled;

// The table each kind (pawn .. king) reads in the middlegame and in the endgame.
static const SquareTable* const phaseTables[2][6] = {
    {&scaled.pawnMiddlegameScaled, &knightTable, &bishopTable, &scaled.rookScaled,
     &queenTableMiddlegame, &scaled.kingMiddlegameScaled},
    {&scaled.pawnEndgameScaled, &knightTable, &bishopTable, &scaled.rookScaled, &queenTableEndgame,
     &scaled.kingEndgameScaled},
};

// Stored row (0-based) serving rank 1..8 for a colour: the far side first, so White's
// rank r reads row 9 - r and Black's rank r reads row r, mirrored over the same columns.
static inline int StoredRow(int colour, int rank) {
  return colour == kWhite ? 8 - rank : rank - 1;
}

void SetPieceValues() {
  memset(pieceWeights.pieceValue, 0, sizeof pieceWeights.pieceValue);
  // pawn .. king; wide enough that the bishop's 10 added to any setting cannot overflow
  // (the values are stored in 16 bits below).
  int64_t values[6];
  if (!evalState.endgameReached) {
    values[0] = settings.pawnValue;
    values[1] = settings.knightValue;
    values[2] = static_cast<int64_t>(settings.bishopValue) + 10;
    values[3] = settings.rookValue;
    values[4] = settings.queenValue;
    values[5] = settings.kingValue;
  } else {
    values[0] = evalState.raisedPawnValue ? 400 : settings.pawnValueEndgame;
    values[1] = settings.knightValueEndgame;
    values[2] = static_cast<int64_t>(settings.bishopValueEndgame) + 10;
    values[3] = settings.rookValueEndgame;
    values[4] = settings.queenValueEndgame;
    values[5] = settings.kingValueEndgame;
  }
  for (int kind = 0; kind < 6; kind++) {
    const int code = 2 << kind;
    pieceWeights.pieceValue[code] = pieceWeights.pieceValue[code | 1] =
        static_cast<uint16_t>(values[kind]);
  }
  // The running material sums follow the new values: left at the old ones, every
  // capture after a change of phase would subtract a value that was never added.
  RecountMaterial();
}

static void ScaleTable(const SquareTable& stored, SquareTable& working) {
  for (int row = 0; row < 8; row++)
    for (int file = 0; file < 8; file++)
      working.value[row][file] =
          static_cast<int16_t>(stored.value[row][file] / evalState.tableScale);
}

void ScalePieceSquareTables() {
  // A settings file may make the pawn worth 0 or more than 1000; the factor never
  // drops below 1 so that the tables are then simply used as stored.
  const uint16_t pawn = pieceWeights.pieceValue[kPawn | kWhite];
  evalState.tableScale = pawn == 0 ? 1 : 1000 / pawn;
  if (evalState.tableScale < 1) evalState.tableScale = 1;
  ScaleTable(pawnTableMiddlegame, scaled.pawnMiddlegameScaled);
  ScaleTable(rookTable, scaled.rookScaled);
  ScaleTable(kingTableMiddlegame, scaled.kingMiddlegameScaled);
  if (evalState.endgameReached) {
    ScaleTable(pawnTableEndgame, scaled.pawnEndgameScaled);
    ScaleTable(kingTableEndgame, scaled.kingEndgameScaled);
  }
}

// Structure terms of one pawn of the engine's colour; `ahead` is +16 for White, -16 for Black.
static int PawnStructure(Square square, int ahead, Piece ownPawn) {
  int score = 0;
  if (position.board[square - ahead] == ownPawn) score -= 5;
  if (position.board[square - 1] != ownPawn || position.board[square + 1] != ownPawn) score -= 5;
  // The border cell past the last rank ends the file.
  for (int s = square + ahead; position.board[s] != kBorder; s += ahead)
    if (position.board[s] != kEmpty) return score;
  return score + 50;
}

// Shelter of the engine's king: the seven neighbours other than the one behind must all
// be own pawns. Border cells never hold a pawn.
static int KingShelter(Square square, int ahead, Piece ownPawn) {
  const int neighbours[7] = {ahead - 1, ahead, ahead + 1, -1, 1, -ahead - 1, -ahead + 1};
  for (int offset : neighbours)
    if (position.board[square + offset] != ownPawn) return -15;
  return 0;
}

MaterialVerdict AnalyseMaterial(int own) {
  // Step 1. One pass over the board: structure terms for the engine's side, counts for both.
  evalState.structureScore = 0;
  MaterialVerdict verdict{};
  int count[2][6] = {};  // [colour][pawn .. king]
  const int ahead = own == kWhite ? 16 : -16;
  const Piece ownPawn = static_cast<Piece>(kPawn | own);
  const Piece ownKing = static_cast<Piece>(kKing | own);
  for (int file = 1; file <= 8; file++) {
    for (int rank = 1; rank <= 8; rank++) {
      const Square square = MakeSquare(file, rank);
      const Piece piece = position.board[square];
      if (piece == kEmpty) continue;
      if (piece == ownKing && !evalState.endgameReached)
        evalState.structureScore += KingShelter(square, ahead, ownPawn);
      if (piece == ownPawn) evalState.structureScore += PawnStructure(square, ahead, ownPawn);
      if (!(piece & kKing))
        count[piece & 1][std::countr_zero(static_cast<unsigned>(piece & kKindBits)) - 1]++;
    }
  }

  // Step 2. Flags from the counts.
  enum { kP, kN, kB, kR, kQ };
  int pieces[2], pawns[2];
  for (int colour = kBlack; colour <= kWhite; colour++) {
    pieces[colour] = count[colour][kN] + count[colour][kB] + count[colour][kR] + count[colour][kQ];
    pawns[colour] = count[colour][kP];
  }
  const int total = pieces[kBlack] + pieces[kWhite] + pawns[kBlack] + pawns[kWhite];
  if ((pieces[own] == 1 && pawns[own] >= 1) || (pieces[own] == 0 && pawns[own] <= 2))
    evalState.raisedPawnValue = 1;
  if (evalState.endgameReached) {
    const int minors =
        count[kWhite][kB] + count[kBlack][kB] + count[kWhite][kN] + count[kBlack][kN];
    if (total == 0 || (total == 1 && minors == 1)) verdict.insufficientMaterial = true;
  }
  if (total == 2) {
    const int(&w)[6] = count[kWhite];
    const int(&b)[6] = count[kBlack];
    if (w[kR] + b[kR] == 2 || w[kR] + b[kB] == 2 || w[kN] + b[kN] == 2 || w[kN] == 2 ||
        b[kN] == 2) {
      verdict.futilePosition = true;
    }
  }

  // Step 3. Piece values for the phase and flags, then the scaled piece-square tables.
  SetPieceValues();
  ScalePieceSquareTables();
  return verdict;
}

EvalPreparation PrepareEvaluation(int own, bool analyzing) {
  EvalPreparation preparation{};
  preparation.verdict = AnalyseMaterial(own);
  preparation.endgameNow = CheckGamePhase(analyzing);
  FillEvalTables();
  return preparation;
}

bool CheckGamePhase(bool analyzing) {
  if (evalState.endgameReached || analyzing) return false;
  if (position.material[kWhite] <= 5000 && position.material[kBlack] <= 5000) {
    evalState.endgameReached = 1;
    return true;
  }
  return false;
}

void FillEvalTables() {
  memset(pieceWeights.evalTable, 0, sizeof pieceWeights.evalTable);
  const SquareTable* const* tables = phaseTables[evalState.endgameReached ? 1 : 0];
  for (int rank = 1; rank <= 8; rank++) {
    for (int file = 1; file <= 8; file++) {
      const Square square = MakeSquare(file, rank);
      for (int colour = kBlack; colour <= kWhite; colour++) {
        const int row = StoredRow(colour, rank);
        for (int kind = 0; kind < 6; kind++)
          pieceWeights.evalTable[colour][kind][square] = tables[kind]->value[row][file - 1];
      }
    }
  }
  SumEvalTables();
}

void SumEvalTables() {
  RecountPieceSquareSums();
}
