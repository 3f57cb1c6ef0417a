#pragma once
// The group "Запуск и логин" of the General tab: starting the client and clicking through
// its login screens (sbStartUO), or only the clicking for a running client (sbLoginUO),
// each on a thread of its own; and the server-list window of login.cfg.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <atomic>
#include <functional>
#include <thread>

#include "app/app_model.h"
#include "app/assist/client_login.h"
#include "app/assist/server_list.h"
#include "app/ui/assist/assist_host.h"
#include "app/ui/assist/worker_steps.h"

namespace kestrix::ui {

class StartLoginGroup : public QGroupBox, private assist::LoginSession {
 public:
  // The path field shows and sets the model's client path (eSUO).
  StartLoginGroup(AssistHost& host, AppModel& model, QWidget* parent = nullptr);
  ~StartLoginGroup() override;

  // The options of section Client that the group shows.
  void Load(const ClientSettings& settings);
  void Store(ClientSettings& settings) const;

  // The character panel's client options; a double click on the group enables the login
  // button exactly when they suit the login mode.
  void SetClientOptions(std::function<assist::ClientOptionStates()> states) {
    clientOptions_ = std::move(states);
  }

  // Ctrl+A while the login mode waits for its window (false when it does not).
  bool PickWhileWaiting(platform::Hwnd window);
  // Ends a running mode and waits for its thread.
  void StopMode();
  bool ModeRunning() const { return thread_.joinable() && running_; }

  QPushButton* startButton() { return start_; }
  QPushButton* loginButton() { return login_; }
  QLineEdit* pathEdit() { return path_; }
  QCheckBox* minimizedBox() { return minimized_; }
  QCheckBox* startOnlyBox() { return startOnly_; }
  QSlider* priorityBar() { return priority_; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ModeToggled(QPushButton* button, bool down);

  // LoginSession, called on the mode's thread.
  bool ButtonDown() override { return running_; }
  void ReleaseButton() override;
  std::string Status(const platform::ProcessRef& process) override;
  void ShowMessage(int message) override;
  void StartFailed(uint32_t errorCode) override;
  void RestartsSpent(int refusals) override;
  // Pops the start button up and shows why the mode ended.
  void EndStartMode(std::string error);
  void BindWorkWindow(platform::Hwnd window, platform::ProcessRef process) override;
  platform::Hwnd PickedWindow() override { return picked_; }

  AssistHost& host_;
  AppModel& model_;
  int modelToken_ = 0;
  QPushButton* start_ = nullptr;
  QPushButton* login_ = nullptr;
  QLineEdit* path_ = nullptr;
  QCheckBox* minimized_ = nullptr;
  QCheckBox* startOnly_ = nullptr;
  QSlider* priority_ = nullptr;
  std::function<assist::ClientOptionStates()> clientOptions_;

  std::atomic<bool> running_{false};
  std::atomic<platform::Hwnd> picked_{0};
  std::atomic<uint64_t> statusAddress_{0};
  std::thread thread_;
  WorkerSteps steps_{*this};
};

// "Select UO server": the server lines of login.cfg in the client's folder.
class ServerListWindow : public QWidget {
 public:
  explicit ServerListWindow(AssistHost& host, QWidget* parent = nullptr);

  void Reload();
  void Save();
  void AddLine();
  QLineEdit* pathEdit() { return path_; }
  QTableWidget* grid() { return grid_; }

 private:
  std::vector<assist::ServerLine> Rows() const;
  void ShowRows(const std::vector<assist::ServerLine>& rows);

  AssistHost& host_;
  QLineEdit* path_ = nullptr;
  QTableWidget* grid_ = nullptr;
};

}  // namespace kestrix::ui
