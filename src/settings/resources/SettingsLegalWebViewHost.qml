import Tovrin.WebView

// Loaded by address from the legal pane, so the web view module (and the web engine with it)
// loads with the first legal document shown, not with the settings module.
MacLegalWebView {}
