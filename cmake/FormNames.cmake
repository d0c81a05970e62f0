# vostrel_form1_names(<description> <header>)
# Writes the names of Form1's description for TForm1 (tools/dfmbake/names.h): the class of
# each component the description may name, as TForm1 holds it.
function(vostrel_form1_names description header)
  add_custom_command(OUTPUT ${header}
    COMMAND vostrel-dfmbake --names ${description} ${header}
            TImage=ui::Image TPanel=ui::Panel TLabel=ui::Label TListBox=ui::ListBox
            TEdit=ui::Edit TButton=ui::Button TTimer=ui::Timer TMainMenu=ui::MainMenu
            TMenuItem=ui::MenuItem TKitAudio=TKitAudio TKitSoundLib=TKitSoundLib
    DEPENDS vostrel-dfmbake ${description}
    COMMENT "Writing the names of Form1"
    VERBATIM)
endfunction()
