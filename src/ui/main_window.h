// The program's only window: a title, the bilingual instructions in a frame, the web-address and
// authorship labels, and the one button that starts a conversion. The window owns its controls
// and nothing else. A press of the button hands the window to the load action once; the action
// (in the program, conversion runs over a QtRunHost, one after another as the user asks) ends
// the program, so there is no way back to waiting.
#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>

class QPushButton;

namespace quenbrax {

// The window's texts; each paragraph of the instructions ends in "\n". The comments name the
// widget (its objectName) that shows each text.
extern const char* const kWindowTitle;          // "Quenbrax"
extern const char* const kTitleText;            // lblNaslov
extern const char* const kFrameCaption;         // Frame1, the frame around the instructions
extern const char* const kSloveneInstructions;  // lblNavodila2: three paragraphs
extern const char* const kEnglishInstructions;  // lblNavodila: three paragraphs
extern const char* const kWebAddressText;       // lblWWW
extern const char* const kAuthorshipText;       // lblPodpis
extern const char* const kLoadButtonCaption;    // cmdLoad, the button

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // What a press of the button does with the window. The program passes runConversion
  // (qt_run_host.h); tests pass a run over a scripted host.
  using LoadAction = std::function<void(MainWindow&)>;

  explicit MainWindow(LoadAction onLoad, QWidget* parent = nullptr);
  ~MainWindow() override;

 private:
  // A press of the button: starts the one run of this program start; later presses do nothing.
  void loadPressed();
  // Makes the button the window's default: Return and Enter press it, and it is drawn so.
  void makeLoadButtonDefault();

  LoadAction onLoad_;
  bool runStarted_ = false;
  QPushButton* cmdLoad_ = nullptr;
};

// The window's 32 x 32, 16-colour icon (a drop of water over a flask).
QIcon programIcon();

}  // namespace quenbrax
