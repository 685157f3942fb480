// termbase: the screen model that one emulation and one front end share
// through a virtual base. The emulation interprets the line and calls the
// virtual screen operations; the front end implements them by doing the model
// step (the protected model operations below) and then drawing the change.
// Terminal's own versions do only the model step, so an emulation runs against
// a front end that draws nothing (benchmarks, tests) unchanged.
//
// Rows are counted from the bottom: row 0 is the bottom line of the buffer,
// total.row - 1 its top line. Cells are code page 437 characters with a PC
// colour attribute (foreground bits 0-3, background bits 4-6, blink bit 7).
#pragma once

#include <cstdint>
#include <vector>

class KEY_OBJECT;
class NamedPipe;
class NamedDuplexMessagePipe;
class EventSemaphore;
class MutexSemaphore;
class Thread;

struct ScreenSize {
    std::uint32_t row;
    std::uint32_t column;
};

#pragma pack(push, 1)
struct Character {
    char character;
    unsigned char attribute;
};
#pragma pack(pop)
static_assert(sizeof(Character) == 2);

class Terminal {
public:
    Terminal(ScreenSize& visible, ScreenSize& total, unsigned history);
    virtual ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Screen operations, in slot order; the front end overrides 1-26.
    virtual void MoveCursor(ScreenSize& position);
    virtual void MoveCursor(unsigned row, unsigned column);
    virtual void HideCursor();
    virtual void ShowCursor();
    virtual void UpdateCursor();
    virtual void WriteChar(char c);
    virtual void WriteCharAt(char c, ScreenSize& position);
    virtual void WriteCharAt(char c, unsigned row, unsigned column);
    virtual void WriteString(char* text, int length);
    virtual void WriteStringAt(char* text, int length, ScreenSize& position);
    virtual void WriteStringAt(char* text, int length, unsigned row, unsigned column);
    virtual void ScrollUp(unsigned lines);
    virtual void ScrollDown(unsigned lines);
    virtual void ScrollRegionUp(unsigned lines);
    virtual void ScrollRegionDown(unsigned lines);
    virtual void InsertLine(unsigned lines);
    virtual void ClearScreen();
    virtual void EScreen();
    virtual void ColorSwitchScreen();
    virtual void EraseToEOL();
    virtual void UpdateLine();
    virtual void UpdateLine(unsigned row);
    virtual void EraseToEndOfScreen();
    virtual void EraseToCursor();
    virtual void EraseLineToCursor();
    virtual void EraseCursorLine();
    // The emulation's: its type name ("vt100", "ansibbs") and its write thread.
    virtual const char* GetTermName();
    virtual Thread* GetWriteThread();
    virtual void Resize(ScreenSize& total);

    // Cells of buffer row r (0 = bottom), total.column of them.
    Character* Row(unsigned r);
    const Character* Row(unsigned r) const;

    // Line output to the host through the data pipe.
    void SendToHost(char* text, int length);
    void SendByteToHost(char c);

    // Attributes and colours.
    void UpdateColourAttribute();
    void UpdateAttribute();
    void ApplySettings();
    void ApplyColours();
    void SetDefaultColours(const unsigned char colours[5]);
    void SetMapEntry(unsigned char from, unsigned char to);

    // Clears the running flag: every loop of the terminal ends.
    void Stop();

    // Scroll-back: the front end saves the live rows, enters the history and
    // pages through it, then restores the rows itself.
    bool EnterHistory();
    bool HistoryPreviousPage();
    bool HistoryNextPage();
    unsigned HistoryLines() const;

    // --- shared state, read and written directly by emulation and front end ---
    ScreenSize visible;
    ScreenSize total;
    ScreenSize cursor{0, 0};
    ScreenSize regionTopLeft;      // buffer row and column of the scroll region's top-left corner
    ScreenSize regionBottomRight;  // and of its bottom-right corner
    unsigned rowOffset = 0;
    unsigned columnOffset = 0;
    unsigned maxLine;

    int bold = 0, reverse = 0, underline = 0, blink = 0;
    unsigned foreground = 7, background = 0;
    unsigned underlineColour = 2;
    unsigned scrollBackForeground = 7, scrollBackBackground = 0;
    unsigned char currentAttribute = 0x07;
    unsigned char defaultColours[5] = {0x07, 0x0E, 0x0D, 0x70, 0x0C};
    unsigned char highByteMap[128];

    KEY_OBJECT* keyObject = nullptr;
    volatile int running = 1;

    NamedPipe* dataPipe = nullptr;
    NamedDuplexMessagePipe* messagePipe = nullptr;
    MutexSemaphore* messagePipeLock = nullptr;
    MutexSemaphore* pipeWriteMutex = nullptr;

    EventSemaphore* outputGate = nullptr;  // reset = output paused by the front end
    EventSemaphore* pipeEvent = nullptr;
    EventSemaphore* thirdEvent = nullptr;
    MutexSemaphore* screenMutex = nullptr;

protected:
    // Model steps; each names the screen operation that follows it.
    void StoreChar(char c);                         // WriteChar
    void StoreString(const char* text, int length); // WriteString
    void StoreStringAt(const char* text, int length, unsigned row, unsigned column);
    void EraseCells(unsigned row, unsigned fromColumn, unsigned toColumn);
    void EraseModelRow(unsigned row, unsigned count);
    void EraseModelToEndOfScreen();
    void EraseModelToCursor();
    void ClearModel();
    void FillModel(char c);
    void SwitchModelColours();
    void ModelScrollUp(unsigned lines);
    void ModelScrollDown(unsigned lines);
    void ModelRegionUp();
    void ModelRegionDown();
    void ModelInsertLine();
    void AdvanceCursor(unsigned count);
    void ClearAll();

private:
    std::vector<Character> cells_;    // total.row rows of total.column cells
    std::vector<Character> history_;  // ring of lines scrolled off the top
    unsigned historyCapacity_;
    unsigned historyCount_ = 0;
    unsigned historyHead_ = 0;
    unsigned historyView_ = 0;        // lines back from the live screen while in the history
};
