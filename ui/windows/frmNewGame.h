#pragma once
// The new-game dialog: how many seats play and who plays each of them. Created once at start
// and kept until the program ends, so its choices carry over from one showing to the next.
// Its OK replaces the main window's game and view by new ones and starts play. Window thread.

#include "rules/GameCls.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orv {

// What the dialog's OK does to the window that plays the game; the main window implements it.
// The OK calls, in this order: ReplaceGame (false: the dialog closes and nothing was changed),
// AddPlayer for each seat that takes part, in increasing number, then StartPlay.
class INewGameHost {
public:
    virtual ~INewGameHost() = default;
    // A new game and view in place of the played ones; a failure is shown over `owner`.
    virtual bool ReplaceGame(QWidget* owner) = 0;
    // A seat of the new game, in its start layout.
    virtual void AddPlayer(int32_t seat, TControl control, int32_t skin) = 0;
    virtual void StartPlay() = 0;
};

// The notice for a seat set to high strength in a game of more than two seats; that seat plays
// at medium strength. Shown once per such seat, by the dialog and after loading a game.
QString HighStrengthNotice();

class TNewGameForm : public QDialog {
public:
    explicit TNewGameForm(INewGameHost& mainForm);

    // Serves all four player-count buttons, Players2RB to Players6RB: a click on or a key
    // pressed on `sender`; when it is checked, enables the seats of its count (also run on
    // creation for Players2RB).
    void Players2RBClick(QRadioButton* sender);
    // Sets up and starts the new game, then closes the dialog with the OK result.
    void OKBitBtnClick();

    // The seats that take part for a player count (1..6 enabled flags, index 0 unused).
    static std::array<bool, 7> SeatsFor(int players);

    static constexpr int HelpContext = 3;

private:
    // Components, named as their objects.
    QGroupBox* PocetGroup;
    QRadioButton* Players2RB;
    QRadioButton* Players3RB;
    QRadioButton* Players4RB;
    QRadioButton* Players6RB;
    QGroupBox* NastaveniGroup;
    QLabel* Label7;
    std::array<QComboBox*, 7> ComboBoxes{}; // ComboBox1..ComboBox6 at 1..6
    QPushButton* OKBitBtn;
    QPushButton* StornoBitBtn;

    INewGameHost& MainForm_;
};

} // namespace orv
