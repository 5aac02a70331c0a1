/*
 * Finds the components of a window for the tests by searching the window's object tree for an
 * object name and checking the type of what it finds. Each probe wraps one form by reference, and
 * its accessors pass a fixed or built name to Component, which returns the single match or throws.
 * Nothing is cached, so every call searches the tree as it stands at that moment. The replay
 * window is the exception: it is looked for among the application's top-level widgets, and its
 * absence is a normal answer, not an error.
 */
#pragma once
// The windows' components as the tests reach them: by the object names the windows give them
// (the names of the design, the same as the members'), so that the windows keep their
// components private and nothing in ui/ knows the tests.

#include "ui/windows/Main.h"
#include "ui/windows/frameReplay.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmNewGame.h"
#include "ui/windows/frmReplay.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace orv::test {

// The one component of `window` named `name`, a T. None, or more than one, is a fault of the
// test or of the window: it throws, and the test fails there.
template <typename T> T* Component(const QObject& window, const char* name) {
    // After the loop this holds the last match, which is returned only when the count shows that
    // it was also the only one.
    T* found = nullptr;
    int count = 0;
    // The search asks for plain QObjects and covers the whole tree below the window, so actions,
    // timers and action groups are found as well as widgets, however deeply they are nested. The
    // window itself is not among the results.
    for (QObject* o : window.findChildren<QObject*>(QLatin1String(name)))
        if (T* t = dynamic_cast<T*>(o)) {
            // Only objects that are also a T count: a QLabel and a QTimer sharing one name give a
            // count of 1 for either type, but 2 when T is QObject.
            found = t;
            ++count;
        }
    // Both failures end here with the count in the message: 0 for a missing, renamed or
    // differently typed component, 2 or more for an ambiguous name. Callers therefore never
    // receive null and need not test for it.
    if (count != 1)
        throw std::logic_error(std::to_string(count) + " components named " + name + " in " +
                               window.objectName().toStdString());
    return found;
}

// The probe owns nothing and keeps only a reference, so the form must outlive it. Its accessors
// are const yet return pointers to non-const components, which lets a test click or trigger them.
class TMainFormProbe {
public:
    explicit TMainFormProbe(const TMainForm& form) : Form_(form) {}

    QMenu* HraMenu() const { return Menu("HraMenu"); }
    QAction* HraNova() const { return Action("HraNova"); }
    QAction* HraNahrat() const { return Action("HraNahrat"); }
    QAction* HraUlozit() const { return Action("HraUlozit"); }
    QAction* HraPrehrat() const { return Action("HraPrehrat"); }
    QAction* HraPrubeh() const { return Action("HraPrubeh"); }
    QAction* HraKonec() const { return Action("HraKonec"); }
    QMenu* MoznostiMenu() const { return Menu("MoznostiMenu"); }
    QAction* MoznostiZpet() const { return Action("MoznostiZpet"); }
    QAction* MoznostiOpakovat() const { return Action("MoznostiOpakovat"); }
    QAction* MoznostiNejlepsiTah() const { return Action("MoznostiNejlepsiTah"); }
    QAction* Nastaven1() const { return Action("Nastaven1"); }
    QMenu* MoznostiRychlostAI() const { return Menu("MoznostiRychlostAI"); }
    QActionGroup* RychlostGroup() const { return Component<QActionGroup>(Form_, "RychlostGroup"); }
    QAction* Rychlost1() const { return Action("Rychlost1"); }
    QAction* Rychlost2() const { return Action("Rychlost2"); }
    QAction* Rychlost3() const { return Action("Rychlost3"); }
    QAction* Rychlost4() const { return Action("Rychlost4"); }
    QAction* MoznostiPosledniTah() const { return Action("MoznostiPosledniTah"); }
    QAction* MoznostiAnimovat() const { return Action("MoznostiAnimovat"); }
    QMenu* NapovedaMenu() const { return Menu("NapovedaMenu"); }
    QAction* NapovedaObsah() const { return Action("NapovedaObsah"); }
    QAction* NapovedaOProgramu() const { return Action("NapovedaOProgramu"); }
    // Asking for the base class QWidget is enough here, since the cast accepts any class derived
    // from it.
    QWidget* Image1() const { return Component<QWidget>(Form_, "Image1"); }
    QStatusBar* StatusBar1() const { return Component<QStatusBar>(Form_, "StatusBar1"); }
    QWidget* StatusPanel0() const { return Component<QWidget>(Form_, "StatusPanel0"); }
    QLabel* StatusPanel1() const { return Component<QLabel>(Form_, "StatusPanel1"); }
    QTimer* Timer1() const { return Component<QTimer>(Form_, "Timer1"); }
    QTimer* AnimationTimer() const { return Component<QTimer>(Form_, "AnimationTimer"); }
    // The dialogs are made afresh at each showing; these are the ones in use.
    QFileDialog* SaveDialog1() const { return Component<QFileDialog>(Form_, "SaveDialog1"); }
    QFileDialog* OpenDialog1() const { return Component<QFileDialog>(Form_, "OpenDialog1"); }

    // The replay window while it exists (from the replay command until the replay has ended),
    // else null. It is a window of its own, beside the main window.
    static TReplayForm* ReplayForm() {
        // Component does not fit here, because it treats zero matches as an error and searches
        // below one form. Null has to remain a valid result while no replay is running.
        TReplayForm* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ReplayForm")) {
                // A second window of that name means an earlier one is still alive, so the search
                // throws instead of picking one by list order.
                if (found != nullptr)
                    throw std::logic_error("two replay windows");
                found = dynamic_cast<TReplayForm*>(w);
            }
        return found;
    }

private:
    QAction* Action(const char* name) const { return Component<QAction>(Form_, name); }
    QMenu* Menu(const char* name) const { return Component<QMenu>(Form_, name); }

    const TMainForm& Form_;
};

// Some names, such as Timer1, are also used by the main window's probe; the form given here
// decides where the search starts.
class TReplayFormProbe {
public:
    explicit TReplayFormProbe(const TReplayForm& form) : Form_(form) {}

    TReplayFrame* ReplayFrame1() const { return Component<TReplayFrame>(Form_, "ReplayFrame1"); }
    QLabel* PosLabel() const { return Component<QLabel>(Form_, "PosLabel"); }
    QPushButton* ZavritButton() const { return Button("ZavritButton"); }
    QPushButton* DalsiButton() const { return Button("DalsiButton"); }
    QPushButton* ZpetButton() const { return Button("ZpetButton"); }
    QPushButton* PrehratButton() const { return Button("PrehratButton"); }
    QPushButton* ZacatekButton() const { return Button("ZacatekButton"); }
    QRadioButton* Rychlost1RB() const { return Component<QRadioButton>(Form_, "Rychlost1RB"); }
    QRadioButton* Rychlost2RB() const { return Component<QRadioButton>(Form_, "Rychlost2RB"); }
    QRadioButton* Rychlost3RB() const { return Component<QRadioButton>(Form_, "Rychlost3RB"); }
    QLabel* Label1() const { return Component<QLabel>(Form_, "Label1"); }
    QLabel* Label2() const { return Component<QLabel>(Form_, "Label2"); }
    QTimer* Timer1() const { return Component<QTimer>(Form_, "Timer1"); }

private:
    QPushButton* Button(const char* name) const { return Component<QPushButton>(Form_, name); }

    const TReplayForm& Form_;
};

class TNewGameFormProbe {
public:
    explicit TNewGameFormProbe(const TNewGameForm& form) : Form_(form) {}

    QRadioButton* Players2RB() const { return Radio("Players2RB"); }
    QRadioButton* Players3RB() const { return Radio("Players3RB"); }
    QRadioButton* Players4RB() const { return Radio("Players4RB"); }
    QRadioButton* Players6RB() const { return Radio("Players6RB"); }
    // The control of seat `seat` (1..6): ComboBox1..ComboBox6.
    QComboBox* ComboBox(std::size_t seat) const {
        // The name is built from the seat, so seat 3 looks up "ComboBox3". The range is not
        // checked here: a seat without a control fails in Component, whose message shows the name.
        // The string is a local variable so that the pointer from c_str() stays valid during the
        // search.
        const std::string name = "ComboBox" + std::to_string(seat);
        return Component<QComboBox>(Form_, name.c_str());
    }
    QPushButton* OKBitBtn() const { return Component<QPushButton>(Form_, "OKBitBtn"); }
    QPushButton* StornoBitBtn() const { return Component<QPushButton>(Form_, "StornoBitBtn"); }

private:
    QRadioButton* Radio(const char* name) const { return Component<QRadioButton>(Form_, name); }

    const TNewGameForm& Form_;
};

// Works like the other probes: the form must outlive it, and a missing or doubled name throws at
// the accessor that asked for it.
class TAboutFormProbe {
public:
    explicit TAboutFormProbe(const TAboutForm& form) : Form_(form) {}

    QFrame* Panel1() const { return Component<QFrame>(Form_, "Panel1"); }
    QLabel* ProgramIcon() const { return Label("ProgramIcon"); }
    QLabel* ProductName() const { return Label("ProductName"); }
    QLabel* Version() const { return Label("Version"); }
    QLabel* Copyright() const { return Label("Copyright"); }
    QLabel* Comments() const { return Label("Comments"); }
    QPushButton* OKButton() const { return Component<QPushButton>(Form_, "OKButton"); }

private:
    QLabel* Label(const char* name) const { return Component<QLabel>(Form_, name); }

    const TAboutForm& Form_;
};

} // namespace orv::test
