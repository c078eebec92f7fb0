#include "actions/consent_choice.h"

#include <utility>

namespace vaxo::actions {

void PcConsent::set(bool on)
{
    {
        std::lock_guard lock(m_file_lock);
        m_allowed.exchange(on);
        if (m_store_file)
            m_store_file(on);
    }
    show_in_item();
}

void PcConsent::set_store_file(std::function<void(bool on)> store_file)
{
    std::lock_guard lock(m_file_lock);
    m_store_file = std::move(store_file);
}

bool PcConsent::stores_file() const
{
    std::lock_guard lock(m_file_lock);
    return static_cast<bool>(m_store_file);
}

void PcConsent::set_item(std::shared_ptr<platform::CheckMenuItem> item)
{
    std::lock_guard lock(m_item_lock);
    m_item = std::move(item);
}

std::shared_ptr<platform::CheckMenuItem> PcConsent::item() const
{
    std::lock_guard lock(m_item_lock);
    return m_item;
}

// Several threads may set the item at once and the platform may carry each change to the UI thread
// later. Setting it to the flag's value until the flag holds still makes the last change agree with
// the flag, without holding a lock while the UI thread is busy.
void PcConsent::show_in_item()
{
    std::shared_ptr<platform::CheckMenuItem> const shown_item = item();
    if (!shown_item)
        return;
    bool shown = false;
    do {
        shown = m_allowed.load();
        (void)shown_item->set_checked(shown);
    } while (m_allowed.load() != shown);
}

}
