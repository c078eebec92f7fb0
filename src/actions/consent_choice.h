#pragma once

#include "platform/application.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vaxo::actions {

// The user's permission for PC actions: the process-wide flag (PC_ALLOWED), its file
// "pc-allowed.txt" and the tray's check item, kept in agreement. Any thread may use it; it never
// holds a lock across a call that waits for the UI thread.
class PcConsent {
public:
    // PC_ALLOWED.
    bool allowed() const { return m_allowed.load(); }

    // Sets the flag, rewrites the file and sets the tray's check item, in that order, also when
    // nothing changes. Failures of the file or the item are dropped.
    void set(bool on);

    // Takes the answer that an earlier run stored: the flag alone, since the file holds it already
    // and the tray's item is made from the flag.
    void restore(bool on) { m_allowed.store(on); }

    // How "pc-allowed.txt" is rewritten; the shell, which owns the state files, hands it in. Until
    // then set changes the flag and the item only.
    void set_store_file(std::function<void(bool on)> store_file);
    bool stores_file() const;

    // The tray's "pc" item, once the tray exists; none before.
    void set_item(std::shared_ptr<platform::CheckMenuItem> item);
    std::shared_ptr<platform::CheckMenuItem> item() const;

private:
    void show_in_item();

    std::atomic<bool> m_allowed { false };
    // Held while the flag is swapped and the file rewritten, so the file always holds the flag's
    // latest value.
    mutable std::mutex m_file_lock;
    std::function<void(bool on)> m_store_file;
    mutable std::mutex m_item_lock;
    std::shared_ptr<platform::CheckMenuItem> m_item;
};

}
