#pragma once

// The page editor's process-wide objects, made and dropped in a fixed order by the
// program body (and the test fixtures): the resource form, the viewer windows.

namespace editor {

// Both answer false when there was nothing to do (a second start, a stop while stopped).
bool StartUpEditor();
bool ShutDownEditor();

} // namespace editor
