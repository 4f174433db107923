// The about box: the program's picture, name, version and edit mode, and the version of
// this build (VELTRA_VERSION, the one veltra-cli --version and the package carry).
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace veltra {

/// A fixed-size dialog, centred on the screen, shown modally on demand. The caller
/// sets the texts of Version and ModeLabel before each showing; the design texts
/// "Version" and "Mode:" stand until then.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Comments = nullptr;
    QLabel* ModeLabel = nullptr;
    QLabel* Version = nullptr;
    QLabel* Credit1 = nullptr;
    /// "Program version " and VELTRA_VERSION, on the free line below Credit1.
    QLabel* ProgramVersion = nullptr;
    QLabel* Credit2 = nullptr;
    QLabel* Credit3 = nullptr;
    QPushButton* OKButton = nullptr;

    void OKButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace veltra
