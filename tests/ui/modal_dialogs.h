// Answering a real modal dialog from a test: the dialog's own event loop (inside exec()) runs a
// zero-delay timer, which finds the dialog as the active modal widget and hands it to the test's
// answer, which inspects it and closes it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace quenbrax::testing {

// Calls `answer(dialog)` once a modal dialog of type Dialog is shown. The answer must close it
// (accept, reject, or a click on one of its buttons).
template <typename Dialog, typename Answer>
void answerNextModal(Answer answer) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)]() mutable {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->stop();
    timer->deleteLater();
    answer(*dialog);
  });
  timer->start(0);
}

}  // namespace quenbrax::testing
