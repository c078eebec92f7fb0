#include "context/app_context.h"
#include "context/default_window_image.h"

namespace vaxo::context {

// Lives with the adapter because it binds the platform's URL parser and image loader; the portable
// library and its tests never pull it in.
Result<ApplicationContext> context_thread_main(AssetTable assets)
{
    ContextServices const services { platform::parse_url, load_default_window_image };
    return build_app_context(std::move(assets), services);
}

}
