import Tovrin.WebView

// Loaded by URL from ChatRichText, so the web view module (and the web engine with it) loads
// with the first rendered answer, not with the design module.
ChatRendererWebView {}
