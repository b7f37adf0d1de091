#pragma once
// A dialog of the game's own drawn over any screen: a title and a message in
// the game's font on the dialog board, and answer buttons whose words come
// from the text table. Only the answers act; a touch anywhere else does
// nothing. For hosts whose system dialogs cannot show the game's language.
#include <string>

#include "ModalLayer.h"

class BoardDialog : public ModalLayer {
public:
    // Above every layer of any screen, the coin counter included.
    static constexpr int kDepth = 5000;

    void onCreateMenu() override;

    const std::string& getTitle() const { return title_; }
    const std::string& getMessage() const { return message_; }

protected:
    void setTexts(const std::string& title, const std::string& message);
    // Called once the board and the words are drawn.
    virtual void addAnswers() = 0;
    // A button of two frames at centre + offset with the text table's
    // Common,textKey written on it.
    eng::MenuItemImage* addAnswer(const char* normal, const char* pressed, const char* textKey,
                                  const eng::Vec2& offset, eng::MenuCallback callback);
    void close();
    // Shows the dialog over the running scene.
    static void showOverRunningScene(BoardDialog* dialog);

private:
    std::string title_, message_;
};
