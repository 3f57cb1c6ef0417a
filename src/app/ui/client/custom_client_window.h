#pragma once
// The custom client version's tool window: the layout family and one address edit per
// value of the address table, which take effect at once for every reader, and the two
// "find" searches that fill the status-object and last-message addresses from a text the
// user saw in the client. A search runs on a thread of its own, so the window stays
// usable; a progress field shows the address being tried, and "Stop" ends it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <thread>

#include "client/client_search.h"
#include "client/client_versions.h"
#include "platform/desktop.h"

namespace kestrix::ui {

class CustomClientWindow : public QWidget {
 public:
  // The process a search reads (no process: the search does not start).
  using ProcessSource = std::function<platform::ProcessRef()>;
  static constexpr int kProgressMs = 100;

  CustomClientWindow(QWidget* owner, platform::Desktop& desktop, ProcessSource process);
  ~CustomClientWindow() override;

  // The edits from the custom column (as settings loaded it).
  void ShowColumn();

  QComboBox* family() const { return family_; }
  QSpinBox* addressEdit(client::ClientValue value) const {
    return edits_[static_cast<size_t>(value)];
  }
  QSpinBox* firstSpellEdit() const { return firstSpell_; }
  // The text each search looks for, and its button.
  QLineEdit* searchText(client::SearchTarget target) const { return texts_[Index(target)]; }
  QToolButton* findButton(client::SearchTarget target) const { return finds_[Index(target)]; }
  QToolButton* stopButton() const { return stop_; }  // sbStopSearchClient
  QLabel* progress() const { return progress_; }
  bool Searching() const { return worker_.joinable(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static size_t Index(client::SearchTarget target) { return static_cast<size_t>(target); }
  void StartSearch(client::SearchTarget target);
  void ShowProgress();
  void EndSearch();

  platform::Desktop& desktop_;
  ProcessSource process_;
  QComboBox* family_;
  std::array<QSpinBox*, client::kClientValueCount> edits_{};
  QSpinBox* firstSpell_;
  std::array<QLineEdit*, 2> texts_{};
  std::array<QToolButton*, 2> finds_{};
  QToolButton* stop_;
  QLabel* progress_;
  QTimer* poll_;
  bool showingColumn_ = false;

  // The running search: its thread, the address it tries and its outcome.
  std::thread worker_;
  client::SearchTarget searching_ = client::SearchTarget::StatusName;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> finished_{false};
  std::atomic<uint64_t> at_{0};
  client::SearchResult result_;
};

}  // namespace kestrix::ui
