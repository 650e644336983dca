#pragma once

class AppModel;
class RecorderController;

// The recorder the application model saves from (the one every screen and the tray drive);
// the same as AppModel::recorder().
RecorderController *appModelRecorder(AppModel &model);
