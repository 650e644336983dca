import Tovrin.WebView

// Loaded by address from MacTutorPage, so the web view module (and the web engine with it)
// loads with the first tutor shown, not with the tutor module.
MacTutorWebView {}
