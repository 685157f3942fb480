// A plug-in that carries nothing but its own resources, for the resource
// tests to load, find by name and unload.
extern "C" int corelib_resource_plugin_marker() { return 7; }
