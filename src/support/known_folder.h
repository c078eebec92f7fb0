#pragma once

namespace vaxo {

// The user's folders the program names. Where each lies is asked of the port (so tests can point
// them elsewhere); the OS layer answers for the system.
enum class KnownFolder { profile, desktop, documents, downloads, pictures, videos, music };

}
