// The program's only window, the form frmQuenbrax: a title, the bilingual instructions in the
// frame Frame1, the web-address and authorship labels, and the one button cmdLoad. The window owns
// its controls and the one text field a run keeps in it, the first output path. A press of the
// button hands the window to the load action once; the action (in the program, a conversion run
// over a QtRunHost) ends the program, so there is no way back to waiting.
#pragma once

#include <QIcon>
#include <QWidget>
#include <filesystem>
#include <functional>

class QPushButton;

namespace quenbrax {

// Geometry of the form, in twips (1/1440 inch), as the form was laid out. Twips become
// device-independent pixels at 15 twips a pixel (96 dpi).
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kFormWidthTwips = 7224;   // inner area
inline constexpr int kFormHeightTwips = 6552;  // inner area

// The nearest whole pixel to a length of twips (not negative). Whole twips never fall halfway
// between two pixels, so there is no tie to break.
constexpr int twipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// The window's texts; "\n" stands where the form's texts have CR LF.
extern const char* const kWindowTitle;          // "Quenbrax"
extern const char* const kTitleText;            // lblNaslov
extern const char* const kFrameCaption;         // Frame1
extern const char* const kSloveneInstructions;  // lblNavodila2: three paragraphs
extern const char* const kEnglishInstructions;  // lblNavodila: three paragraphs
extern const char* const kWebAddressText;       // lblWWW
extern const char* const kAuthorshipText;       // lblPodpis
extern const char* const kLoadButtonCaption;    // cmdLoad

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // What a press of cmdLoad does with the window. The program passes runConversion
  // (qt_run_host.h); tests pass a run over a scripted host.
  using LoadAction = std::function<void(MainWindow&)>;

  explicit MainWindow(LoadAction onLoad, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The first output path of the run, kept in the window from step 5 until step 11.
  void setFirstOutputPath(const std::filesystem::path& path) { firstOutputPath_ = path; }
  const std::filesystem::path& firstOutputPath() const { return firstOutputPath_; }

 private:
  // cmdLoad_Click: starts the one run of this program start; later presses do nothing.
  void cmdLoadClick();

  LoadAction onLoad_;
  bool runStarted_ = false;
  std::filesystem::path firstOutputPath_;
  QPushButton* cmdLoad_ = nullptr;
};

// The window's 32 x 32, 16-colour icon (a drop of water over a flask).
QIcon programIcon();

}  // namespace quenbrax
