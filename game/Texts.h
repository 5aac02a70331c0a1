#pragma once
// The program's words in one place, for a reader or a translator: the board in words for the
// screen reader and the quick keys (what a hole holds and is, a move, whose turn it is, the
// replay's steps), and below them the sentences and notices the windows show and say. Czech,
// short, UTF-8. No Qt, so that the tests need no display and every layer above may use them.

#include "game/BoardState.h"
#include "game/Course.h"

#include <cstdint>
#include <string>

namespace orv {

// What the board shows of one hole.
struct THoleFacts {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Seat = 0;      // whose piece stands here; 0: empty
    bool Selected = false; // that piece is the selection
    bool Marked = false;   // a destination of the selected piece
    bool HintFrom = false; // the best-move hint's piece
    bool HintTo = false;   // the best-move hint's destination
    int32_t HomeOf = 0;    // the playing seat that starts here, 0: none
    int32_t TargetOf = 0;  // the playing seat that must get here, 0: none
    bool operator==(const THoleFacts&) const = default;
};

// "(x,y)", as the replay's move list writes a hole.
std::string HoleCoordinates(int32_t x, int32_t y);
// The hole's coordinates, what it holds and what it is, for example
// "(1,-5) figurka hráče č. 1, vybraná, domov hráče č. 1, cíl hráče č. 4".
std::string HoleName(const THoleFacts& hole);
// A key that cannot move the cursor says where it stays: "Okraj, (12,4) prázdná".
std::string EdgeText(const THoleFacts& hole);
// "Hráč č. 1 táhl z (1,-5) přes (3,-3) na (5,-1)."; empty for no move.
std::string MoveText(const TShownMove& move);

// The replay's move list and steps. A row of the list: "Tah 12: z (2,6) na (0,4)"; `number`
// counts the moves from 1.
std::string ReplayRowText(int32_t number, TBoardPoint from, TBoardPoint to);
// The position after move `position` (-1: the start) of a replay of `moves` moves, `move` the
// one that led there: "Začátek hry.", "Tah 12: hráč č. 4 táhl z (2,6) na (0,4).", and after
// the last move " Konec hry." too.
std::string ReplayPositionText(int32_t position, int32_t moves, const TShownMove& move);
// A step past either end, which changes nothing: "Začátek hry." or "Konec hry.".
std::string ReplayEndText(bool atStart);

// An option of the menu with its state: "Animovat tahy, zapnuto" as the menu reads it, and
// "Animovat tahy: zapnuto." once it has been turned on.
std::string OptionName(const std::string& caption, bool on);
std::string OptionChangedText(const std::string& caption, bool on);

enum class TTurnState { NoGame, Person, Computer, Won, Stalled, Replay };
// Whose turn it is: "Na tahu je hráč č. 1." and the like.
std::string TurnText(TTurnState state, int32_t seat);

// The program's own sentences, for the windows to show and the screen reader to say. UTF-8;
// %1, %2, %3 are filled in by the caller (QString::arg) in that order. The captions of the
// windows, their menus, buttons and fixed messages stay where each window is built.
// The course of a game in words: the course window's table and what its screen reader hears, and
// the moves of the course's CSV.
// "z (x,y) na (x,y)".
std::string MoveText(const TCourseMove& move);
// "Nápověda by táhla z (x,y) na (x,y)."
std::string HintText(const TCourseMove& hint);
// Who led for how many moves and who won: "Hráč č. 1 vedl 41 tahů, hráč č. 4 vedl 12 tahů;
// zvítězil hráč č. 4." (UTF-8).
std::string CourseSummary(const TCourse& course);

namespace Texts {

// What the board answers, from its keys and drops (ui/access/BoardInput) and as an object
// (ui/access/BoardAccessible).
inline constexpr char BoardName[] = "Hrací plocha";
inline constexpr char HintSaid[] = "Nápověda: táhněte z %1 na %2.";
inline constexpr char SeatColourSaid[] = "Barva hráče na tahu: hráč č. %1";
inline constexpr char NoSeatColourSaid[] = "Barva hráče na tahu: žádná hra";
inline constexpr char NoPieceCanMove[] = "Žádná figurka hráče na tahu nemá tah.";
inline constexpr char NoTargetMarked[] = "Žádný cíl tahu není označen.";
inline constexpr char NoMoveYet[] = "Zatím nebyl zahrán žádný tah.";
inline constexpr char LastMoveSaid[] = "Poslední tah: ";
inline constexpr char SelectedHasNoMove[] = "Vybraná figurka nemá žádný tah.";
inline constexpr char SelectedWithMoves[] = "Figurka vybrána, možných tahů: %1.";
inline constexpr char CannotMoveHere[] = "Sem táhnout nelze.";
inline constexpr char NoOwnPieceHere[] = "Zde není figurka hráče na tahu.";

// What the main window says of play (ui/windows/Main, ui/session/ViewHost).
inline constexpr char EmptyBoardText[] =
    "Začněte příkazem Nová hra (F2) nebo nahrajte uloženou hru (Ctrl+L).";
inline constexpr char NewGameSaid[] = "Nová hra.";
inline constexpr char MoveStatus[] = "Tah č. %1: hráč č. %2 %3.";
inline constexpr char UndoneSaid[] = "Vráceno zpět.";
inline constexpr char RedoneSaid[] = "Zopakováno.";
inline constexpr char StalledNotice[] = "Hráč č. %1 nemá žádný možný tah. Hra skončila.";
inline constexpr char HighStrengthTooSlow[] =
    "Ve hře %1 hráčů by počítač s vysokou obtížností přemýšlel o každém tahu celé "
    "hodiny.\nPočítačoví hráči s vysokou obtížností proto budou hrát se střední obtížností.";

// Failures and what follows from them; the first line is followed by the reason.
inline constexpr char UnknownError[] = "Neznámá chyba";
inline constexpr char WorkerFailedNotice[] = "Tah počítače se nepodařil:\n%1";
inline constexpr char BoardUncreatable[] = "Hrací plochu nelze vytvořit:";
inline constexpr char LoadFailed[] = "Hru nelze nahrát:";
inline constexpr char SaveFailed[] = "Hru nelze uložit:";
inline constexpr char SaveInterrupted[] =
    "Ukládání hry do souboru %1 bylo přerušeno a soubor nemusí být celý.\n";
inline constexpr char PreviousContentLost[] = "Jeho předchozí obsah se nezachoval.";
inline constexpr char PreviousContentKept[] = "Předchozí obsah souboru je uložen v %1.";
inline constexpr char HelpUnreadable[] = "Soubor nápovědy nelze otevřít:\n%1";
inline constexpr char OptionsUnreadable[] = "Uložené možnosti nelze načíst:\n%1\nHra pokračuje s "
                                            "výchozími možnostmi a jejich změny si nezapamatuje.";
inline constexpr char OptionsUnsaved[] =
    "Možnosti nelze uložit:\n%1\nZměna platí jen do ukončení programu.";
inline constexpr char LogWriteFailed[] = "Zápis do protokolu se nezdařil:\n%1\nProtokolování je "
                                         "vypnuto až do ukončení programu, hra pokračuje.";
inline constexpr char LogFlushFailed[] = "Soubory protokolu nelze vyprázdnit:\n%1\nProtokolování "
                                         "je vypnuto až do ukončení programu, hra pokračuje.";

// The recovery copy of the played game.
inline constexpr char RecoveryStopped[] =
    "Rozehranou hru nyní nelze průběžně ukládat pro případ, že by program nečekaně skončil:\n%1";
inline constexpr char RecoveryRetried[] =
    "\nHra pokračuje a program to zkusí znovu po každém tahu.";
inline constexpr char RecoveryResumed[] =
    "Rozehraná hra se opět průběžně ukládá pro případ, že by program nečekaně skončil.";
inline constexpr char RecoveryGivenUp[] = "\nHra pokračuje bez záchranné kopie.";
inline constexpr char RecoveryUndeletable[] =
    "Záchrannou kopii nelze odstranit:\n%1\nPři příštím spuštění bude nabídnuta znovu.";
inline constexpr char RecoveryUnreadable[] =
    "Rozehranou partii z minulého spuštění nelze obnovit:\n";
inline constexpr char RecoveryQuestion[] = "Pokračovat v rozehrané partii?";

// The file dialogs and the help window (ui/shared).
inline constexpr char FolderKind[] = "Složka";
inline constexpr char SavedGameKind[] = "Uložená hra";
inline constexpr char SavedGamesFilter[] = "Uložené hry (*.sav)";
inline constexpr char HelpTitle[] = "Orvanta – nápověda";

// The course window (ui/windows/frmCourse).
inline constexpr char CourseChartName[] = "Graf průběhu partie";
inline constexpr char CourseTableName[] = "Průběh partie po tazích";
inline constexpr char CourseMoveNumber[] = "Tah č.";
inline constexpr char CourseSeat[] = "Hráč";
inline constexpr char CourseMove[] = "Tah";
inline constexpr char CourseSeatNumber[] = "Hráč č. %1";
inline constexpr char CourseAfterHint[] = "Po nápovědě";
inline constexpr char CourseHint[] = "Nápověda";
inline constexpr char CourseComputing[] = "Průběh se počítá…";
inline constexpr char CourseDistanceAxis[] = "Vzdálenost do cíle";

} // namespace Texts

} // namespace orv
