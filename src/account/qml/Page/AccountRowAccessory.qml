import QtQml

// What an account row shows at its trailing edge: AccountRowAccessory.Chevron and so on.
QtObject {
    enum Kind { None, Chevron, External, Menu, Progress }
}
